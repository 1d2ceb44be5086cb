# Written from pavix/db/search/search_stages.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Generator, Sequence
from dataclasses import dataclass
from typing import Any, Self, TypeAlias, final

__all__ = ["FuzzyRead", "Read", "Search", "in_step", "run_searches"]

Request: TypeAlias = Read | FuzzyRead
Search: TypeAlias = Generator[list[Request], list[Any], Any]

@dataclass(frozen=True)
class FuzzyRead:
    match_text: str
    signature: str
    source_locale: str
    target_locale: str
    threshold: float
    token_form_only: bool
    page_size: int
    after: Any = ...
    may_apply_only: bool = ...

@dataclass(frozen=True)
class Read:
    statement: str
    params: tuple[Any, ...]
    candidates: bool = ...
    prepare: bool = ...
    binary: bool = ...

def in_step(searches: Sequence[Search]) -> Search: ...
async def run_searches(conn: Any, search: Search, fuzzy: Any, pipeline: bool) -> Any: ...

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
