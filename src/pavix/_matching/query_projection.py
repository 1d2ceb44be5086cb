"""A query written with its own placeholders, looked up in the token form the readers store.

The readers project a unit's placeholders into numbered tokens by default, so a memory or a
document holds "{PAVIX_P1} byte" where the program has "%s byte". A query is projected the same
way to find such units by their match text; their translations are carried over to the query as
written, from the unit's texts with its tokens resolved (the matchers' native reform).

Both matchers, the document's (`Pavix.fuzzy_find`) and the memory's (`match`, `match_batch`),
give their results in one order, best first: matches of the query's own source (in-context
exact and exact, `source_equal`) before fuzzy ones, whether they can be applied or not; within
each, those that can be applied (`can_apply`) first; then higher scores; then an in-context
exact match before another; then a candidate whose source is the query letter for letter (as
its file has it) before one that only shares its match text ("value %u" and "value %d" share
one). The sort is stable: equal results keep the order in which they were found. The matchers
hand each result over beside that last fact, which no field of the result holds (`Ranked`).
"""

import re
from collections.abc import Iterable
from typing import Any

from pavix import placeholders
from pavix._types.match import MatchResult

__all__ = [
    "PROJECTED_TOKEN",
    "Ranked",
    "best_first",
    "merged_results",
    "projected_queries",
    "projected_query",
]

# The token of a projected placeholder, as the readers write it into a source or target.
PROJECTED_TOKEN = re.compile(r"\{PAVIX_P[1-9][0-9]*\}")

# A result beside whether its candidate's source is the query letter for letter.
Ranked = tuple[MatchResult, bool]


def projected_query(source: str, syntaxes: Any = None) -> Any:
    """The projection of a query written with its own placeholders, as the readers project a
    unit's source (with the readers' default detection, or with the given syntaxes alone);
    None when it holds none, already holds projected tokens, or no syntax is given."""
    if PROJECTED_TOKEN.search(source):
        return None
    if syntaxes is not None and not syntaxes:
        return None  # an empty list would mean the engine's own detection
    projection = placeholders.project(source, None if syntaxes is None else list(syntaxes))
    return projection if projection.tag_map and projection.token_prefix == "PAVIX" else None


def projected_queries(source: str, recorded: list[str] | None) -> list[Any]:
    """The projections a query is looked up in, each text once: with the syntaxes recorded
    (by a memory's loads, or in a document's units by its reader), and with the readers'
    default detection. The record names the syntaxes the units' placeholders came out in, not
    how they were found. A catalogue's python-format entry makes "%(name)s" a placeholder that
    the default detection leaves as text, so the recorded syntaxes are needed; the default
    detection is stricter than a named syntax ("%v" is text to it, a placeholder to
    "c-printf"), so a unit read with it holds the token form the default detection gives,
    which the recorded syntaxes may not."""
    found = {}
    for syntaxes in (recorded, None):
        projection = projected_query(source, syntaxes)
        if projection is not None:
            found.setdefault(projection.text, projection)
    return list(found.values())


def best_first(ranked: Iterable[Ranked]) -> list[Ranked]:
    """A new list of the `ranked` results, best first."""
    return sorted(ranked, key=_rank, reverse=True)


def _rank(entry: Ranked) -> tuple[bool, bool, float, bool, bool]:
    result, own_source = entry
    return result.source_equal, result.can_apply, result.score, result.kind == "ice", own_source


def merged_results(first: list[Ranked], second: list[Ranked], limit: int) -> list[MatchResult]:
    """The results of both lookups, each unit once (its better result), best first."""
    seen: set[str] = set()
    kept = []
    for result, _ in best_first(first + second):
        if result.unit_id not in seen:
            seen.add(result.unit_id)
            kept.append(result)
    return kept[:limit]
