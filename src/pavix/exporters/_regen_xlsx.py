"""Re-exports ``pavix._formats.xlsx.regen`` under its earlier path."""

from pavix._formats.xlsx.regen import _native as _native
from pavix._formats.xlsx.regen import _regen_xlsx as _regen_xlsx
from pavix._formats.xlsx.regen import _RowPlan as _RowPlan
from pavix._formats.xlsx.regen import _validate_xlsx_member_name as _validate_xlsx_member_name
from pavix._formats.xlsx.regen import atomic_output_path as atomic_output_path
from pavix._formats.xlsx.regen import resolve_tabular_layout as resolve_tabular_layout

__all__: list[str] = []
