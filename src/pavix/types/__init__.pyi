# Written from pavix/types/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._types.content import ConversionDiagnostic as ConversionDiagnostic
from pavix._types.content import ConversionOutcome as ConversionOutcome
from pavix._types.content import ConversionReport as ConversionReport
from pavix._types.content import InlineCode as InlineCode
from pavix._types.content import InlineCodeKind as InlineCodeKind
from pavix._types.content import InlineSemantic as InlineSemantic
from pavix._types.content import NativeCode as NativeCode
from pavix._types.content import Segment as Segment
from pavix._types.content import TagAttribute as TagAttribute
from pavix._types.content import TagIntegrityError as TagIntegrityError
from pavix._types.content import TagSyntax as TagSyntax
from pavix._types.content import UnsupportedTagPolicy as UnsupportedTagPolicy
from pavix._types.content import iter_rendered as iter_rendered
from pavix._types.content import legacy_parts_match_text as legacy_parts_match_text
from pavix._types.content import render_segment as render_segment
from pavix._types.content import segment_from_legacy as segment_from_legacy
from pavix._types.match import MatchResult as MatchResult
from pavix.data.interchange_types import DictField as DictField
from pavix.data.interchange_types import StringMode as StringMode
from pavix.data.interchange_types import TranslationRow as TranslationRow
from pavix.data.structure import AdjacentContext as AdjacentContext
from pavix.data.structure import BaseStructure as BaseStructure
from pavix.data.structure import CodePart as CodePart
from pavix.data.structure import Comment as Comment
from pavix.data.structure import ConversionStats as ConversionStats
from pavix.data.structure import Data as Data
from pavix.data.structure import Meta as Meta
from pavix.data.structure import Origin as Origin
from pavix.data.structure import Plural as Plural
from pavix.data.structure import PluralCategory as PluralCategory
from pavix.data.structure import StreamingStructure as StreamingStructure
from pavix.data.structure import Tags as Tags
from pavix.data.structure import TargetData as TargetData
from pavix.data.structure import TargetTags as TargetTags
from pavix.data.structure import TextPart as TextPart
from pavix.data.structure import TranslationStatus as TranslationStatus
from pavix.data.tag_types import TieData as TieData
from pavix.data.tag_types import TieType as TieType
from pavix.data.targets import StreamingTargetSplit as StreamingTargetSplit
from pavix.placeholders import CanonicalPlaceholderText as CanonicalPlaceholderText
from pavix.placeholders import PlaceholderOccurrence as PlaceholderOccurrence
from pavix.placeholders import PlaceholderProjection as PlaceholderProjection
from pavix.placeholders import PlaceholderRole as PlaceholderRole
from pavix.placeholders import PlaceholderSyntax as PlaceholderSyntax
from pavix.placeholders import PlaceholderValueType as PlaceholderValueType
from pavix.placeholders import ReformedTarget as ReformedTarget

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

DEFAULT_DICT_FIELDS: tuple[DictField, ...]
