# Written from pavix/data/dict_projection.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Collection, Iterator, Sequence
from os import PathLike
from typing import Any, Literal

from pavix.data.interchange_types import DictField, StringMode, TranslationRow
from pavix.data.structure import StreamingStructure

__all__ = ["iter_file_rows", "iter_structure_rows", "normalize_fields", "normalize_string_mode"]

def iter_file_rows(
    filepath: str | PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    *,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Collection[Any] | None = None,
) -> Iterator[TranslationRow]: ...
def iter_structure_rows(
    document: StreamingStructure,
    *,
    source_language: str = "",
    target_language: str = "",
    domain: str = "",
    fields: tuple[DictField, ...],
    strings: StringMode,
) -> Iterator[TranslationRow]: ...
def normalize_fields(
    fields: Sequence[
        DictField
        | Literal[
            "source_language",
            "target_language",
            "source",
            "target",
            "domain",
            "unit_id",
            "source_locale",
            "target_locale",
            "status",
            "resource",
            "project",
        ]
    ],
) -> tuple[DictField, ...]: ...
def normalize_string_mode(strings: StringMode | Literal["sanitized", "raw"]) -> StringMode: ...
