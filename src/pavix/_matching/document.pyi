# Written from pavix/_matching/document.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._types.match import MatchResult

__all__ = ["_MatchingMixin"]

class _MatchingMixin:
    def fuzzy_find(
        self, source: str, limit: int = 10, threshold: float = 0.0
    ) -> list[MatchResult]: ...
    def match(
        self,
        source: str,
        target_unit_id: str,
        previous_source: str | None = None,
        next_source: str | None = None,
        tag_signature: tuple[object, ...] | None = None,
        require_context: bool = False,
        require_tags: bool = False,
    ) -> MatchResult: ...
