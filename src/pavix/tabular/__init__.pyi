# Written from pavix/tabular/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.tabular import ColumnSelector as ColumnSelector
from pavix._formats._shared.tabular import ColumnSelectorMode as ColumnSelectorMode
from pavix._formats._shared.tabular import ExportHeaderStyle as ExportHeaderStyle
from pavix._formats._shared.tabular import HeaderMode as HeaderMode
from pavix._formats._shared.tabular import ResolvedTabularLayout as ResolvedTabularLayout
from pavix._formats._shared.tabular import Structure as Structure
from pavix._formats._shared.tabular import TabularExportOptions as TabularExportOptions
from pavix._formats._shared.tabular import TabularImportOptions as TabularImportOptions
from pavix._formats._shared.tabular import build_export_options as build_export_options
from pavix._formats._shared.tabular import build_import_options as build_import_options
from pavix._formats._shared.tabular import column_reference_to_index as column_reference_to_index
from pavix._formats._shared.tabular import ensure_single_target as ensure_single_target
from pavix._formats._shared.tabular import export_fieldnames as export_fieldnames
from pavix._formats._shared.tabular import export_record as export_record
from pavix._formats._shared.tabular import (
    infer_locales_from_filename as infer_locales_from_filename,
)
from pavix._formats._shared.tabular import iter_items as iter_items
from pavix._formats._shared.tabular import make_tabular_data as make_tabular_data
from pavix._formats._shared.tabular import normalize_language_header as normalize_language_header
from pavix._formats._shared.tabular import parse_base_lang as parse_base_lang
from pavix._formats._shared.tabular import parse_status as parse_status
from pavix._formats._shared.tabular import resolve_tabular_layout as resolve_tabular_layout
from pavix._formats._shared.tabular import selector_from_user as selector_from_user

__all__ = [
    "ColumnSelectorMode",
    "ExportHeaderStyle",
    "HeaderMode",
    "ColumnSelector",
    "ResolvedTabularLayout",
    "Structure",
    "TabularExportOptions",
    "TabularImportOptions",
    "build_export_options",
    "build_import_options",
    "column_reference_to_index",
    "ensure_single_target",
    "export_fieldnames",
    "export_record",
    "infer_locales_from_filename",
    "iter_items",
    "make_tabular_data",
    "normalize_language_header",
    "parse_base_lang",
    "parse_status",
    "resolve_tabular_layout",
    "selector_from_user",
]
