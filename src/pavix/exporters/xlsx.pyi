# Written from pavix/exporters/xlsx.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.xlsx.writer import export_xlsx as export_xlsx
from pavix._formats.xlsx.writer import export_xlsx_async as export_xlsx_async

__all__ = ["export_xlsx", "export_xlsx_async"]
