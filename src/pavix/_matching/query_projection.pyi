# Written from pavix/_matching/query_projection.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from re import Pattern
from typing import Any, TypeAlias

from pavix._types.match import MatchResult

__all__ = [
    "PROJECTED_TOKEN",
    "Ranked",
    "best_first",
    "merged_results",
    "projected_queries",
    "projected_query",
]

Ranked: TypeAlias = tuple[MatchResult, bool]

PROJECTED_TOKEN: Pattern

def best_first(ranked: Iterable[Ranked]) -> list[Ranked]: ...
def merged_results(first: list[Ranked], second: list[Ranked], limit: int) -> list[MatchResult]: ...
def projected_queries(source: str, recorded: list[str] | None) -> list[Any]: ...
def projected_query(source: str, syntaxes: Any = None) -> Any: ...
