"""The match key of a source text, computed alike by the loader, the reindex and the matcher."""

from pavix.pavixcore import db as _db

__all__ = ["PLACEHOLDER_INDEX_VERSION", "canonical_match_text"]

PLACEHOLDER_INDEX_VERSION: int = _db.PLACEHOLDER_INDEX_VERSION
canonical_match_text = _db.canonical_match_text
