"""Re-exports ``pavix._formats.pavix.writer`` under its public path."""

from pavix._formats.pavix.writer import _export_pavix as _export_pavix
from pavix._formats.pavix.writer import export_pavix as export_pavix
from pavix._formats.pavix.writer import export_pavix_async as export_pavix_async

__all__ = ["export_pavix", "export_pavix_async"]
