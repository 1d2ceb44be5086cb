# Written from pavix/db/matching_search.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Coroutine, Iterable
from typing import Any

from pavix.data.structure import Tags
from pavix.db.matching import TagSignature
from pavix.db.models import MatchInput
from pavix.types.match import MatchResult

__all__ = ["_MatcherMixin"]

class _MatcherMixin:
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
