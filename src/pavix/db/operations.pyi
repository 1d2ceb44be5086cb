# Written from pavix/db/operations.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Coroutine, Iterable
from typing import Any, TypeAlias, TypeVar

from pavix._types.match import MatchResult
from pavix.data.structure import BaseStructure, Data, StreamingStructure, Tags
from pavix.db.connection import Connection as Connection
from pavix.db.models import LoadStats, MatchInput
from pavix.db.reads.unit_stream import TranslationMemoryStream as TranslationMemoryStream
from pavix.db.search.matching import TagSignature

__all__ = ["Connection", "Structure", "TranslationMemory", "TranslationMemoryStream"]

_T = TypeVar("_T")
Structure: TypeAlias = BaseStructure | StreamingStructure

class TranslationMemory:
    def __init__(self, pools: Any, pipeline: bool) -> None: ...
    async def __aenter__(self) -> TranslationMemory: ...
    async def __aexit__(self, exc_type: Any, exc: Any, traceback: Any) -> None: ...
    async def close(self) -> None: ...
    def close_sync(self) -> None: ...
    def setup(self, partitioned: bool = True) -> Coroutine[Any, Any, None]: ...
    def setup_sync(self, partitioned: bool = True) -> None: ...
    def reindex_placeholders(
        self, *, batch_size: int = 1000, max_batch_bytes: int = 16777216
    ) -> Coroutine[Any, Any, int]: ...
    def reindex_placeholders_sync(
        self, *, batch_size: int = 1000, max_batch_bytes: int = 16777216
    ) -> int: ...
    def load(
        self,
        document: Structure,
        *,
        batch_size: int = 5000,
        max_batch_bytes: int = 16777216,
        project: str = "",
        domain: str = "",
        progress: bool = True,
    ) -> Coroutine[Any, Any, LoadStats]: ...
    def load_sync(
        self,
        document: Structure,
        *,
        batch_size: int = 5000,
        max_batch_bytes: int = 16777216,
        project: str = "",
        domain: str = "",
        progress: bool = True,
    ) -> LoadStats: ...
    def unit(
        self,
        unit_key: str,
        *,
        source_locale: str = "",
        target_locale: str = "",
        include_tags: bool = True,
    ) -> Coroutine[Any, Any, Data]: ...
    def unit_sync(
        self,
        unit_key: str,
        *,
        source_locale: str = "",
        target_locale: str = "",
        include_tags: bool = True,
    ) -> Data: ...
    def to_document(
        self, *, source_locale: str, target_locale: str, include_tags: bool = True
    ) -> Coroutine[Any, Any, BaseStructure]: ...
    def to_document_sync(
        self, *, source_locale: str, target_locale: str, include_tags: bool = True
    ) -> BaseStructure: ...
    def to_multilingual_document(
        self, *, source_locale: str, target_locales: Any = ..., include_tags: bool = True
    ) -> Coroutine[Any, Any, BaseStructure]: ...
    def to_multilingual_document_sync(
        self, *, source_locale: str, target_locales: Any = ..., include_tags: bool = True
    ) -> BaseStructure: ...
    def match(
        self,
        *,
        source: str,
        source_locale: str,
        target_locale: str,
        previous_source: str = "",
        next_source: str = "",
        limit: int = 5,
        threshold: float = 0.5,
        source_tags: Tags | None = None,
        tag_signature: TagSignature | None = None,
        require_tags: bool = False,
        placeholder_syntaxes: Iterable[str] | None = None,
    ) -> Coroutine[Any, Any, list[MatchResult]]: ...
    def match_sync(
        self,
        *,
        source: str,
        source_locale: str,
        target_locale: str,
        previous_source: str = "",
        next_source: str = "",
        limit: int = 5,
        threshold: float = 0.5,
        source_tags: Tags | None = None,
        tag_signature: TagSignature | None = None,
        require_tags: bool = False,
        placeholder_syntaxes: Iterable[str] | None = None,
    ) -> list[MatchResult]: ...
    def match_batch(
        self,
        inputs: Iterable[MatchInput],
        *,
        limit: int = 5,
        threshold: float = 0.5,
        progress: bool = True,
    ) -> Coroutine[Any, Any, list[list[MatchResult]]]: ...
    def match_batch_sync(
        self,
        inputs: Iterable[MatchInput],
        *,
        limit: int = 5,
        threshold: float = 0.5,
        progress: bool = True,
    ) -> list[list[MatchResult]]: ...
    def stream(
        self,
        *,
        source_locale: str,
        target_locale: str,
        include_tags: bool = True,
        batch_size: int = 1000,
    ) -> TranslationMemoryStream: ...
