# Written from pavix/_matching/query_projection.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from re import Pattern
from typing import Any

from pavix.types.match import MatchResult

__all__ = [
    "PROJECTED_TOKEN",
    "best_first",
    "merged_results",
    "projected_queries",
    "projected_query",
]

PROJECTED_TOKEN: Pattern

def best_first(results: Iterable[MatchResult]) -> list[MatchResult]: ...
def merged_results(first: list[MatchResult], second: list[MatchResult], limit: int) -> list: ...
def projected_queries(source: str, recorded: list[str] | None) -> list[Any]: ...
def projected_query(source: str, syntaxes: Any = None) -> Any: ...
