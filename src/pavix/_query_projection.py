"""A query written with its own placeholders, looked up in the token form the readers store.

The readers project a unit's placeholders into numbered tokens by default, so a memory or a
document holds "{PAVIX_P1} byte" where the program has "%s byte". A query is projected the same
way to find such units by their match text; their translations are carried over to the query as
written, from the unit's texts with its tokens resolved (the matchers' native reform).
"""

import re
from typing import Any

from pavix import placeholders
from pavix.types.match import MatchResult

__all__ = ["PROJECTED_TOKEN", "merged_results", "projected_query"]

# The token of a projected placeholder, as the readers write it into a source or target.
PROJECTED_TOKEN = re.compile(r"\{PAVIX_P[1-9][0-9]*\}")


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


def merged_results(first: list[MatchResult], second: list[MatchResult], limit: int) -> list:
    """The results of both lookups, each unit once, the applicable ones first, best first."""
    ranked = sorted(first + second, key=lambda found: (found.can_apply, found.score), reverse=True)
    seen: set[str] = set()
    kept = []
    for result in ranked:
        if result.unit_id not in seen:
            seen.add(result.unit_id)
            kept.append(result)
    return kept[:limit]
