# Written from pavix/_formats/csv/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_csv as regen_csv
from pavix.exporters.regen import regen_csv_async as regen_csv_async

__all__ = ["regen_csv", "regen_csv_async"]
