# Written from pavix/importers/_targets.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Mapping
from typing import Any, Literal

from pavix._formats._shared.tabular import HeaderMode
from pavix._reading.projection import PlaceholderSyntaxes
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, Data, TargetData

__all__ = [
    "_build_csv_structure_for_target",
    "_build_xlsx_structure_for_target",
    "_collect_target_rows",
    "import_csv_targets",
    "import_po_targets",
    "import_xlsx_targets",
    "target_unit_as_target",
]

def _build_csv_structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure: ...
def _build_xlsx_structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure: ...
def _collect_target_rows(
    rows: Iterable[dict[str, tuple[str, Data]]], desc: str, progress: bool
) -> dict[str, dict[str, Data]]: ...
def import_csv_targets(
    filepath: str,
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> dict[str, BaseStructure]: ...
def import_po_targets(
    source_filepath: str,
    target_filepaths: Mapping[str, str],
    source_locale: str = "",
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure: ...
def import_xlsx_targets(
    filepath: str,
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> dict[str, BaseStructure]: ...
def target_unit_as_target(unit: Data) -> TargetData: ...
