# Written from pavix/_types/match.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Self, final

__all__ = ["MatchResult"]

@final
class MatchResult:
    unit_id: str
    score: float
    kind: str
    source_equal: bool
    tags_equal: bool
    previous_equal: bool
    next_equal: bool
    translation: str | None
    placeholders_reformed: bool
    can_apply: bool
    __match_args__ = (
        "unit_id",
        "score",
        "kind",
        "source_equal",
        "tags_equal",
        "previous_equal",
        "next_equal",
        "translation",
        "placeholders_reformed",
        "can_apply",
    )
    def __new__(
        cls,
        unit_id: str,
        score: float,
        kind: str,
        source_equal: bool,
        tags_equal: bool,
        previous_equal: bool,
        next_equal: bool,
        translation: str | None = None,
        placeholders_reformed: bool = False,
        can_apply: bool = False,
    ) -> Self: ...
