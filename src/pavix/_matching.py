"""Matching operations of the document facade (exact and fuzzy matching with their indexes).

The facade ``pavix.logic.Pavix`` inherits them; ``_reset_match_indexes`` drops whatever
index caches the operations keep, whenever the facade finds the document's unit order
changed.
"""

__all__ = ["_MatchingMixin"]


class _MatchingMixin:
    def _reset_match_indexes(self):
        """Drops the index caches of the matching operations (none are kept yet)."""
