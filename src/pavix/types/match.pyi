# Written from pavix/types/match.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._types.match import MatchResult as MatchResult

__all__ = ["MatchResult"]
