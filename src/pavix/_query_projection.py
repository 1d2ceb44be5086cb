"""A query written with its own placeholders, looked up in the token form the readers store.

The readers project a unit's placeholders into numbered tokens by default, so a memory or a
document holds "{PAVIX_P1} byte" where the program has "%s byte". A query is projected the same
way to find such units, and the translations found there get the query's own placeholders back.
"""

import re
from typing import Any

from pavix import placeholders
from pavix.types.match import MatchResult

__all__ = ["PROJECTED_TOKEN", "merged_results", "projected_query", "with_query_placeholders"]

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


def with_query_placeholders(result: MatchResult, projection: Any) -> MatchResult:
    """The result with the tokens of its translation resolved to the query's placeholders; a
    translation holding a token the query lacks cannot be applied as it stands."""
    translation = result.translation
    if translation is None or not PROJECTED_TOKEN.search(translation):
        return result
    originals = {
        str(tie.attributes.get("pavix.placeholder.token")): tie.original_text or ""
        for tie in projection.tag_map.values()
    }
    missing = False

    def resolve(token: re.Match[str]) -> str:
        nonlocal missing
        if token.group(0) in originals:
            return originals[token.group(0)]
        missing = True
        return token.group(0)

    resolved = PROJECTED_TOKEN.sub(resolve, translation)
    return MatchResult(
        result.unit_id,
        result.score,
        result.kind,
        result.source_equal,
        result.tags_equal,
        result.previous_equal,
        result.next_equal,
        resolved,
        result.placeholders_reformed,
        result.can_apply and not missing,
    )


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
