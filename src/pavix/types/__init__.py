"""Public types of the document model, inline content and placeholders, under one path.

Every name is the object of its defining module, not a copy, imported from that module when
it is first asked for, so that importing a single module of this package (the inline-content
types, say) does not load the others.
"""

from pavix._reporting.table import missing_attribute

# The names of each defining module.
_STRUCTURE = (
    "AdjacentContext",
    "BaseStructure",
    "CodePart",
    "Comment",
    "ConversionStats",
    "Data",
    "Meta",
    "Origin",
    "Plural",
    "PluralCategory",
    "StreamingStructure",
    "Tags",
    "TargetData",
    "TargetTags",
    "TextPart",
    "TranslationStatus",
)
_CONTENT = (
    "ConversionDiagnostic",
    "ConversionOutcome",
    "ConversionReport",
    "InlineCode",
    "InlineCodeKind",
    "InlineSemantic",
    "NativeCode",
    "Segment",
    "TagAttribute",
    "TagIntegrityError",
    "TagSyntax",
    "UnsupportedTagPolicy",
    "iter_rendered",
    "legacy_parts_match_text",
    "render_segment",
    "segment_from_legacy",
)
_PLACEHOLDERS = (
    "CanonicalPlaceholderText",
    "PlaceholderOccurrence",
    "PlaceholderProjection",
    "PlaceholderRole",
    "PlaceholderSyntax",
    "PlaceholderValueType",
    "ReformedTarget",
)
_ROWS = ("DEFAULT_DICT_FIELDS", "DictField", "StringMode", "TranslationRow")
_TAGS = ("TieData", "TieType")
_MATCH = ("MatchResult",)
# The target split lives in a module that loads the spooling machinery.
_TARGETS = ("StreamingTargetSplit",)

# Constants first, then the rest in code-point order.
__all__ = sorted(
    (*_STRUCTURE, *_CONTENT, *_PLACEHOLDERS, *_ROWS, *_TAGS, *_MATCH, *_TARGETS),
    key=lambda name: (not name.isupper(), name),
)


def __getattr__(name):
    # Lazy: each branch imports the one module that defines the names it lists, at the first
    # access, so importing this package loads only the modules asked for.
    if name in _STRUCTURE:
        from pavix.data import structure as home
    elif name in _CONTENT:
        from pavix._types import content as home
    elif name in _PLACEHOLDERS:
        from pavix import placeholders as home
    elif name in _ROWS:
        from pavix.data import interchange_types as home
    elif name in _TAGS:
        from pavix.data import tag_types as home
    elif name in _MATCH:
        from pavix._types import match as home
    elif name in _TARGETS:
        from pavix.data import targets as home
    else:
        raise missing_attribute(__name__, name)
    value = globals()[name] = getattr(home, name)  # kept, so the lookup happens once
    return value


__getattr__.lazy_names = frozenset(__all__)


def __dir__():
    return sorted(set(globals()) | set(__all__))
