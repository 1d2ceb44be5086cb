"""Re-exports ``pavix._formats._shared.xml_root`` under its earlier path."""

from pavix._formats._shared.xml_root import _peek_xml_root as _peek_xml_root
from pavix._formats._shared.xml_root import _validate_xml_root as _validate_xml_root

__all__ = ["_peek_xml_root", "_validate_xml_root"]
