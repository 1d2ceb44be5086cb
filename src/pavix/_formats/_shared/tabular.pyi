# Written from pavix/_formats/_shared/tabular.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Iterator, Mapping, Sequence
from typing import Literal, Self, TypeAlias, final

from pavix.compat import StrEnum
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TranslationStatus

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

Structure: TypeAlias = BaseStructure | StreamingStructure

class ColumnSelectorMode(StrEnum):
    AUTO = "auto"
    NAME = "name"
    INDEX = "index"
    ABSENT = "absent"

class ExportHeaderStyle(StrEnum):
    GENERIC = "generic"
    LOCALE = "locale"

class HeaderMode(StrEnum):
    AUTO = "auto"
    PRESENT = "present"
    ABSENT = "absent"

@final
class ColumnSelector:
    mode: ColumnSelectorMode
    name: str
    index: int
    __match_args__ = ("mode", "name", "index")
    def __new__(
        cls, mode: ColumnSelectorMode = ColumnSelectorMode.AUTO, name: str = "", index: int = -1
    ) -> Self: ...
    def __hash__(self) -> int: ...
    @classmethod
    def auto(cls): ...
    @classmethod
    def name_selector(cls, name: str): ...
    @classmethod
    def index_selector(cls, index: int): ...
    @classmethod
    def absent(cls): ...

@final
class ResolvedTabularLayout:
    has_header: bool
    include_header_as_data: bool
    source_column: int
    target_columns: dict
    id_column: int
    status_column: int
    comment_column: int
    extra_columns: dict
    source_locale: str
    target_locale: str | None
    target_locales: tuple
    source_language: str | None
    target_language: str | None
    target_languages: tuple
    __match_args__ = (
        "has_header",
        "include_header_as_data",
        "source_column",
        "target_columns",
        "id_column",
        "status_column",
        "comment_column",
        "extra_columns",
        "source_locale",
        "target_locale",
        "target_locales",
        "source_language",
        "target_language",
        "target_languages",
    )
    def __new__(
        cls,
        has_header: bool,
        include_header_as_data: bool,
        source_column: int,
        target_columns: dict,
        id_column: int,
        status_column: int,
        comment_column: int,
        extra_columns: dict,
        source_locale: str,
        target_locale: str | None,
        target_locales: tuple,
        source_language: str | None,
        target_language: str | None,
        target_languages: tuple,
    ) -> Self: ...
    def __hash__(self) -> int: ...

@final
class TabularExportOptions:
    header_style: ExportHeaderStyle
    write_header: bool
    source_column_name: str
    target_column_name: str
    include_id: bool
    include_status: bool
    include_comment: bool
    include_target: bool
    column_order: tuple
    __match_args__ = (
        "header_style",
        "write_header",
        "source_column_name",
        "target_column_name",
        "include_id",
        "include_status",
        "include_comment",
        "include_target",
        "column_order",
    )
    def __new__(
        cls,
        header_style: ExportHeaderStyle = ExportHeaderStyle.GENERIC,
        write_header: bool = True,
        source_column_name: str = "",
        target_column_name: str = "",
        include_id: bool = True,
        include_status: bool = True,
        include_comment: bool = True,
        include_target: bool = True,
        column_order: tuple = ...,
    ) -> Self: ...
    def __hash__(self) -> int: ...

@final
class TabularImportOptions:
    header_mode: HeaderMode
    include_header_as_data: bool
    source_column: ColumnSelector
    target_columns: dict
    id_column: ColumnSelector
    status_column: ColumnSelector
    comment_column: ColumnSelector
    sheet_name: str
    sheet_index: int
    preserve_extra_columns: bool
    strict_language_headers: bool
    __match_args__ = (
        "header_mode",
        "include_header_as_data",
        "source_column",
        "target_columns",
        "id_column",
        "status_column",
        "comment_column",
        "sheet_name",
        "sheet_index",
        "preserve_extra_columns",
        "strict_language_headers",
    )
    def __new__(
        cls,
        header_mode: HeaderMode = HeaderMode.AUTO,
        include_header_as_data: bool = False,
        source_column: ColumnSelector = ...,
        target_columns: dict = ...,
        id_column: ColumnSelector = ...,
        status_column: ColumnSelector = ...,
        comment_column: ColumnSelector = ...,
        sheet_name: str = "",
        sheet_index: int = 0,
        preserve_extra_columns: bool = True,
        strict_language_headers: bool = True,
    ) -> Self: ...
    def __hash__(self) -> int: ...

def build_export_options(
    *,
    header_style: str = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: Iterable[str] = ...,
) -> TabularExportOptions: ...
def build_import_options(
    *,
    header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
) -> TabularImportOptions: ...
def column_reference_to_index(value: str) -> int: ...
def ensure_single_target(
    layout: ResolvedTabularLayout, requested_target: str | None
) -> str | None: ...
def export_fieldnames(document: Structure, options: TabularExportOptions) -> list[str]: ...
def export_record(
    document: Structure,
    unit_id: str,
    unit: Data,
    fieldnames: Sequence[str],
    options: TabularExportOptions,
) -> dict[str, str]: ...
def infer_locales_from_filename(filepath: str) -> tuple[str, str | None]: ...
def iter_items(document: Structure) -> Iterator[tuple[str, Data]]: ...
def make_tabular_data(row, row_index, layout, format_label, target_locale): ...
def normalize_language_header(value: str) -> str: ...
def parse_base_lang(locale: str) -> str: ...
def parse_status(value: str) -> TranslationStatus: ...
def resolve_tabular_layout(
    raw_header_cells: Sequence[str],
    row_width: int,
    options: TabularImportOptions,
    source_locale: str,
    target_locale: str | None,
    format_label: str,
) -> ResolvedTabularLayout: ...
def selector_from_user(value: str, *, allow_absent: bool = True) -> ColumnSelector: ...
