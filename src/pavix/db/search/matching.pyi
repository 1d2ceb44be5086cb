# Written from pavix/db/search/matching.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data, Tags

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

PLACEHOLDER_INDEX_VERSION: int

def canonical_match_text(value): ...
def normalize_text(value): ...
def rows_to_match_results(
    rows,
    source,
    previous_source,
    next_source,
    require_context,
    require_tags,
    source_tag_signature,
    candidate_tag_signatures,
    written_source=None,
    candidate_codes=None,
    query_syntaxes=None,
): ...
def tag_rows_signature(rows): ...
def tags_signature(unit: Data) -> TagSignature: ...
def tags_signature_from_tags(tags: Tags) -> TagSignature: ...
