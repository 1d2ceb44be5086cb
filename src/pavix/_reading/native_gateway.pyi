# Written from pavix/_reading/native_gateway.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable, Iterator
from os import PathLike
from typing import Any, Self, TypeAlias, final

from pavix._reading.native_protocols import NativePoReader as NativePoReader
from pavix._reading.native_protocols import NativeReader as NativeReader
from pavix.data.structure import BaseStructure, Data, StreamingStructure

__all__ = [
    "NativeDocumentSnapshot",
    "NativeInterchangeItems",
    "NativePoReader",
    "NativeReader",
    "NativeRecord",
    "attach_native_items",
    "convert_native_path",
    "iter_native_records",
    "native_backend_version",
    "open_native_po_reader",
    "open_native_reader",
    "try_native_base_export",
    "try_native_base_po_export",
    "try_native_base_po_interchange_export",
    "try_native_interchange_export",
    "try_native_materialize",
    "try_native_po_materialize",
]

ExtractItem: TypeAlias = tuple[str, Data]
FilePath: TypeAlias = str | PathLike[str]
NativeRecord: TypeAlias = tuple[
    bool, str, str, str | None, list[tuple[str, str]], str, dict[str, str], bytes | None
]

@final
class NativeDocumentSnapshot:
    source_locale: str
    target_locale: str | None
    target_locales: tuple
    format_version: str
    export_origin: str
    export_timestamp: str
    source_language: str | None
    target_language: str | None
    target_languages: tuple
    extensions: tuple
    __match_args__ = (
        "source_locale",
        "target_locale",
        "target_locales",
        "format_version",
        "export_origin",
        "export_timestamp",
        "source_language",
        "target_language",
        "target_languages",
        "extensions",
    )
    def __new__(
        cls,
        source_locale: str,
        target_locale: str | None,
        target_locales: tuple,
        format_version: str,
        export_origin: str,
        export_timestamp: str,
        source_language: str | None,
        target_language: str | None,
        target_languages: tuple,
        extensions: tuple,
    ) -> Self: ...
    def __hash__(self) -> int: ...
    @classmethod
    def from_document(cls, document: StreamingStructure) -> NativeDocumentSnapshot: ...
    def matches(self, document: StreamingStructure) -> bool: ...

class NativeInterchangeItems:
    def __init__(
        self,
        items: Iterator[ExtractItem],
        source_path: str,
        input_format: str,
        source_language: str | None,
        target_language: str | None,
        mode: str,
        copy_if_same: bool,
        snapshot: NativeDocumentSnapshot,
        close_source: Callable[[], object],
    ) -> None: ...
    def export(
        self, document: StreamingStructure, target_path: FilePath, output_format: str
    ) -> int | None: ...
    def close(self): ...

def attach_native_items(
    document: StreamingStructure,
    *,
    source_path: str,
    input_format: str,
    source_language: str | None,
    target_language: str | None,
    mode: str,
    copy_if_same: bool,
    close_source: Callable[[], object],
) -> None: ...
def convert_native_path(
    source_path: FilePath,
    target_path: FilePath,
    input_format: str,
    output_format: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
    mode: str = "full",
    copy_if_same: bool = False,
) -> int | None: ...
def iter_native_records(reader: NativeReader, batch_size: int = 256) -> Iterator[NativeRecord]: ...
def native_backend_version() -> str: ...
def open_native_po_reader(
    path: str,
    source_locale: str | None = None,
    target_locale: str | None = None,
    mode: str = "auto",
) -> NativePoReader: ...
def open_native_reader(
    path: str,
    format_name: str,
    source_language: str | None = None,
    target_language: str | None = None,
    mode: str = "full",
) -> NativeReader: ...
def try_native_base_export(
    document: BaseStructure,
    target_path: FilePath,
    output_format: str,
    *,
    group_by_resource: bool = False,
) -> int | None: ...
def try_native_base_po_export(
    document: BaseStructure, target_path: FilePath, *, mode: str = "auto"
) -> int | None: ...
def try_native_base_po_interchange_export(
    document: BaseStructure,
    target_path: FilePath,
    output_format: str,
    projection: bool | None = None,
) -> int | None: ...
def try_native_interchange_export(
    document: StreamingStructure,
    target_path: FilePath,
    output_format: str,
    *,
    group_by_resource: bool = False,
) -> int | None: ...
def try_native_materialize(
    source_path: FilePath,
    input_format: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: str = "full",
    projection: Any = None,
    bar: Any = None,
) -> BaseStructure | None: ...
def try_native_po_materialize(
    source_path: FilePath,
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    mode: str = "auto",
    projection: Any = None,
) -> BaseStructure: ...
