# Written from pavix/db/search/matching_search.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from typing import Any

from pavix._types.match import MatchResult
from pavix.db.models import MatchInput

__all__ = ["MatchSearch"]

class MatchSearch:
    def __init__(self, pools: Any, pipeline: bool) -> None: ...
    def query(self, *, source_locale: str, **arguments: Any) -> Any: ...
    async def batch(
        self, inputs: Iterable[MatchInput], limit: int, threshold: float, progress: bool
    ) -> list[list[MatchResult]]: ...
