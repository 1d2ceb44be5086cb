"""Re-exports ``pavix._formats._shared.office.rewrite`` under its public path."""

from pavix._formats._shared.office.rewrite import (
    _validate_written_package as _validate_written_package,
)

__all__: list[str] = []
