# Written from pavix/_formats/xlsx/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_xlsx as regen_xlsx
from pavix.exporters.regen import regen_xlsx_async as regen_xlsx_async

__all__ = ["regen_xlsx", "regen_xlsx_async"]
