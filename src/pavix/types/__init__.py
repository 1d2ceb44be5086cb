"""Public types of the document model, inline content and placeholders, under one path.

Every name is the object of its defining module, not a copy.
"""

from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, DictField, StringMode, TranslationRow
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    ConversionStats,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.placeholders import (
    CanonicalPlaceholderText,
    PlaceholderOccurrence,
    PlaceholderProjection,
    PlaceholderRole,
    PlaceholderSyntax,
    PlaceholderValueType,
    ReformedTarget,
)
from pavix.types.content import (
    ConversionDiagnostic,
    ConversionOutcome,
    ConversionReport,
    InlineCode,
    InlineCodeKind,
    InlineSemantic,
    NativeCode,
    Segment,
    TagAttribute,
    TagIntegrityError,
    TagSyntax,
    UnsupportedTagPolicy,
    iter_rendered,
    legacy_parts_match_text,
    render_segment,
    segment_from_legacy,
)
from pavix.types.match import MatchResult

__all__ = [
    "DEFAULT_DICT_FIELDS",
    "AdjacentContext",
    "BaseStructure",
    "CanonicalPlaceholderText",
    "CodePart",
    "Comment",
    "ConversionDiagnostic",
    "ConversionOutcome",
    "ConversionReport",
    "ConversionStats",
    "Data",
    "DictField",
    "InlineCode",
    "InlineCodeKind",
    "InlineSemantic",
    "MatchResult",
    "Meta",
    "NativeCode",
    "Origin",
    "PlaceholderOccurrence",
    "PlaceholderProjection",
    "PlaceholderRole",
    "PlaceholderSyntax",
    "PlaceholderValueType",
    "Plural",
    "PluralCategory",
    "ReformedTarget",
    "Segment",
    "StreamingStructure",
    "StreamingTargetSplit",
    "StringMode",
    "TagAttribute",
    "TagIntegrityError",
    "TagSyntax",
    "Tags",
    "TargetData",
    "TargetTags",
    "TextPart",
    "TieData",
    "TieType",
    "TranslationRow",
    "TranslationStatus",
    "UnsupportedTagPolicy",
    "iter_rendered",
    "legacy_parts_match_text",
    "render_segment",
    "segment_from_legacy",
]


def __getattr__(name):
    # The target split lives in a module that loads the spooling machinery; it is only
    # imported when the name is asked for.
    if name == "StreamingTargetSplit":
        from pavix.data.targets import StreamingTargetSplit

        globals()[name] = StreamingTargetSplit
        return StreamingTargetSplit
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
