# Written from pavix/exporters/csv/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.csv.writer import export_csv as export_csv
from pavix._formats.csv.writer import export_csv_async as export_csv_async

__all__ = ["export_csv", "export_csv_async"]
