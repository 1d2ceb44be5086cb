# Written from pavix/data/targets.py by scripts/generate_stubs.py.
# Do not edit.

from types import EllipsisType
from typing import TypeAlias

from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)

__all__ = [
    "ExtractItem",
    "StreamingTargetSplit",
    "get_target",
    "has_targets",
    "select_target",
    "selected_target",
    "split_targets",
    "target_status",
    "target_text",
]

ExtractItem: TypeAlias = tuple[str, Data]

class StreamingTargetSplit:
    def __init__(
        self,
        document: StreamingStructure,
        target_locales: tuple[str, ...] = ...,
        *,
        include_missing: bool = True,
        _cancellation: object = None,
    ) -> None: ...
    def __enter__(self) -> dict[str, StreamingStructure]: ...
    def __exit__(self, exc_type, exc_value, traceback) -> None: ...
    def close(self) -> None: ...

def get_target(data: Data, locale: str) -> TargetData | None: ...
def has_targets(data: Data) -> bool: ...
def select_target(document: BaseStructure, locale: str) -> BaseStructure: ...
def selected_target(
    data: Data,
    locale: str | None,
    *,
    unit_id: str = "",
    document_locale: str | None | EllipsisType = ...,
) -> TargetData | None: ...
def split_targets(
    document: BaseStructure, target_locales: tuple[str, ...] = ..., *, include_missing: bool = True
) -> dict[str, BaseStructure]: ...
def target_status(data: Data, locale: str | None) -> TranslationStatus: ...
def target_text(
    data: Data,
    locale: str | None,
    *,
    unit_id: str = "",
    document_locale: str | None | EllipsisType = ...,
) -> str | None: ...
