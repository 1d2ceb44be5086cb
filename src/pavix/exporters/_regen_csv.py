"""Re-exports ``pavix._formats.csv.regen`` under its earlier path."""

from pavix._formats.csv.regen import ResolvedTabularLayout as ResolvedTabularLayout
from pavix._formats.csv.regen import _refuse_unplaced_translations as _refuse_unplaced_translations
from pavix._formats.csv.regen import _regen_csv as _regen_csv
from pavix._formats.csv.regen import _target_columns_for_layout as _target_columns_for_layout
from pavix._formats.csv.regen import atomic_output_path as atomic_output_path
from pavix._formats.csv.regen import normalize_language_header as normalize_language_header
from pavix._formats.csv.regen import raise_if_cancelled as raise_if_cancelled
from pavix._formats.csv.regen import resolve_tabular_layout as resolve_tabular_layout

__all__: list[str] = []
