# Written from pavix/db/matching_search.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Coroutine, Iterable
from typing import Any, Self, final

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

@final
class _MatchCandidateRow:
    id: str
    unit_key: str
    source_text: str
    target_text: str
    status: str
    previous_source: str
    next_source: str
    score: float
    kind: str
    source_match_text: str
    placeholder_signature: str
    page_usage_count: int
    page_updated_at: Any
    page_case_rank: int
    po_flags: str | None
    __match_args__ = (
        "id",
        "unit_key",
        "source_text",
        "target_text",
        "status",
        "previous_source",
        "next_source",
        "score",
        "kind",
        "source_match_text",
        "placeholder_signature",
        "page_usage_count",
        "page_updated_at",
        "page_case_rank",
        "po_flags",
    )
    def __new__(
        cls,
        id: str,
        unit_key: str,
        source_text: str,
        target_text: str,
        status: str,
        previous_source: str,
        next_source: str,
        score: float,
        kind: str,
        source_match_text: str = "",
        placeholder_signature: str = "",
        page_usage_count: int = 0,
        page_updated_at: Any = None,
        page_case_rank: int = 0,
        po_flags: str | None = None,
    ) -> Self: ...
