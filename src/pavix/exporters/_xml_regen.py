"""Re-exports ``pavix._formats._shared.xml_regen`` under its earlier path."""

from pavix._formats._shared.xml_regen import _record_limits as _record_limits
