# Written from pavix/_reading/assembly.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Iterator
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._reading.projection import ExtractItem, ProjectionOptions, TmxBatch
from pavix._types.content import TagSyntax
from pavix.data.structure import BaseStructure, Data, StreamingStructure

__all__ = [
    "_CountingItems",
    "_build_csv_structure",
    "_build_html_structure",
    "_build_idml_structure",
    "_build_json_i18n_structure",
    "_build_pavix_structure",
    "_build_xlsx_structure",
    "_can_merge_xliff_targets",
    "_close_iterator",
    "_collect_items",
    "_iter_batches",
    "_merge_data",
    "_native_syntax_for_extensions",
    "_prepend_item",
    "_prime_items",
    "_project_data_dict",
    "_project_materialized",
    "_streaming_structure",
    "_xliff_merge_identity",
    "_xliff_native_syntax",
]

class _CountingItems:
    def __init__(self, items: Iterable[ExtractItem]) -> None: ...
    @property
    def count(self) -> int: ...
    def __iter__(self) -> Iterator[ExtractItem]: ...

def _build_csv_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _build_html_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _build_idml_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _build_json_i18n_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _build_pavix_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _build_xlsx_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _can_merge_xliff_targets(existing: Data, incoming: Data) -> bool: ...
def _collect_items(
    items: Iterable[ExtractItem],
    desc: str,
    progress: bool,
    *,
    merge_xliff: bool = True,
    bar: Any = None,
) -> dict[str, Data]: ...
def _iter_batches(items: Iterable[ExtractItem], batch_size: int) -> Iterator[TmxBatch]: ...
def _merge_data(existing: Data, incoming: Data) -> None: ...
def _native_syntax_for_extensions(extensions: dict[str, str]) -> TagSyntax: ...
def _prepend_item(first: ExtractItem, items: Iterable[ExtractItem]) -> Iterator[ExtractItem]: ...
def _prime_items(items: Iterator[ExtractItem]) -> Iterator[ExtractItem]: ...
def _project_data_dict(
    data: dict[str, Data], projection: ProjectionOptions, native_syntax: TagSyntax
) -> dict[str, Data]: ...
def _project_materialized(
    document: BaseStructure, projection: ProjectionOptions, native_syntax: TagSyntax
) -> BaseStructure: ...
def _streaming_structure(
    metadata: BaseStructure, items: Iterable[ExtractItem]
) -> StreamingStructure: ...
def _xliff_merge_identity(data: Data) -> tuple[str, str, str] | None: ...
def _xliff_native_syntax(extensions: dict[str, str]) -> TagSyntax: ...
