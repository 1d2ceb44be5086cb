"""The match key of a source text, its tag signature, and the classification of a page of
candidate rows; computed alike by the loader, the reindex and the matcher.

Stored keys and query keys must come out identical for identical sources, so the match text
rules are those of the document matcher, and both sides of a tag comparison build their
signature by one rule: source tags ordered by their order number, then by their reference,
an empty pair id held as None.
"""

from typing import TypeAlias

from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import Data, Tags
from pavix.pavixcore import db as _db
from pavix.pavixcore import matching as _text

__all__ = [
    "PLACEHOLDER_INDEX_VERSION",
    "TagSignature",
    "canonical_match_text",
    "normalize_text",
    "rows_to_match_results",
    "tag_rows_signature",
    "tags_signature",
    "tags_signature_from_tags",
]

TagSignature: TypeAlias = tuple[tuple[str, str | None], ...]

PLACEHOLDER_INDEX_VERSION: int = _db.PLACEHOLDER_INDEX_VERSION
canonical_match_text = _db.canonical_match_text
normalize_text = _text.normalize_text
_normalize_canonical_text = _text.normalize_canonical_text
# (type, pair id) rows in tag order to a signature; an empty pair id becomes None.
tag_rows_signature = _db.tag_rows_signature
# One page of candidate rows classified, reformed and ranked in one native call.
rows_to_match_results = _db.rows_to_match_results
_reformed_translation = _db.reformed_translation


def tags_signature_from_tags(tags: Tags) -> TagSignature:
    """The (tag type, pair id) pairs of the source inline codes, by order then reference."""
    if not isinstance(tags, Tags):
        raise make_error(ErrorCode.tags_must_tags_not, type(tags).__name__)
    codes = sorted(tags.source_tag_map.items(), key=lambda item: (item[1].order, item[0]))
    return tuple((str(code.type.value), code.pair_id or None) for _, code in codes)


def tags_signature(unit: Data) -> TagSignature:
    """The signature of the unit's source inline codes; empty without tags."""
    if not isinstance(unit, Data):
        raise make_error(ErrorCode.unit_must_data_not, type(unit).__name__)
    if unit.tags is None:
        return ()
    return tags_signature_from_tags(unit.tags)
