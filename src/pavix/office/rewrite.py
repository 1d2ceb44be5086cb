"""Re-exports ``pavix._formats._shared.office.rewrite`` under its public path."""

from pavix._formats._shared.office.rewrite import (
    _validate_written_package as _validate_written_package,
)
from pavix._formats._shared.office.rewrite import refusing_unplaced as refusing_unplaced

__all__: list[str] = []
