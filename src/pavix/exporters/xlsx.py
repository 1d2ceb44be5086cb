"""Re-exports ``pavix._formats.xlsx.writer`` under its public path."""

from pavix._formats.xlsx.writer import export_xlsx as export_xlsx
from pavix._formats.xlsx.writer import export_xlsx_async as export_xlsx_async

__all__ = ["export_xlsx", "export_xlsx_async"]
