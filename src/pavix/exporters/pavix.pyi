# Written from pavix/exporters/pavix.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pavix.writer import export_pavix as export_pavix
from pavix._formats.pavix.writer import export_pavix_async as export_pavix_async

__all__ = ["export_pavix", "export_pavix_async"]
