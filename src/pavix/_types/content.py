"""Syntax-neutral inline content of one segment and its rendering into markup.

A ``Segment`` is an ordered list of text runs (``TextPart``) and references to inline codes
(``CodePart``); the codes sit in a map keyed by reference. Segments are built from the
legacy part lists and tag maps of the document records and rendered as HTML, XLIFF 1.2,
XLIFF 2, TMX 1.4 or IDML markup. The work is done by the core extension.
"""

from pavix import _operations
from pavix._enumeration import enumeration as _enumeration
from pavix._public_home import public_home as _public_home
from pavix.compat import StrEnum
from pavix.pavixcore import content as _engine
from pavix.pavixcore import records as _records


@_enumeration(StrEnum)
class TagSyntax:
    NATIVE = "native"
    HTML = "html"
    XLIFF_12 = "xliff-1.2"
    XLIFF_20 = "xliff-2.0"
    XLIFF_21 = "xliff-2.1"
    TMX_14 = "tmx-1.4"
    IDML = "idml"
    DOCX = "docx"
    PPTX = "pptx"


@_enumeration(StrEnum)
class InlineCodeKind:
    OPEN = "open"
    CLOSE = "close"
    STANDALONE = "standalone"
    ISOLATED_OPEN = "isolated-open"
    ISOLATED_CLOSE = "isolated-close"
    ANNOTATION_OPEN = "annotation-open"
    ANNOTATION_CLOSE = "annotation-close"


@_enumeration(StrEnum)
class InlineSemantic:
    GENERIC = "generic"
    EMPHASIS = "emphasis"
    STRONG = "strong"
    LINK = "link"
    LINE_BREAK = "line-break"
    IMAGE = "image"
    VARIABLE = "variable"
    ANNOTATION = "annotation"


@_enumeration(StrEnum)
class UnsupportedTagPolicy:
    ERROR = "error"
    PLACEHOLDER = "placeholder"
    DROP = "drop"


@_enumeration(StrEnum)
class ConversionOutcome:
    EXACT = "exact"
    PLACEHOLDER = "placeholder"
    DROPPED = "dropped"


class TagIntegrityError(ValueError):
    """A segment breaks an integrity rule, or a code cannot be rendered."""


def _is_exact(self):
    return not self.diagnostics


def _validate(self):
    """Checks the integrity rules; raises TagIntegrityError for the first one broken."""
    _engine.validate(self)


_validate.__name__ = _validate.__qualname__ = "validate"

# The public path that re-exports them names, prints and pickles them; the records below are
# built under it too, and name these classes in their messages.
_HOME = "pavix.types.content"
_public_home(
    _HOME,
    TagSyntax,
    InlineCodeKind,
    InlineSemantic,
    UnsupportedTagPolicy,
    ConversionOutcome,
    TagIntegrityError,
    _is_exact,
    _validate,
)

TagAttribute = _records.build(_HOME, globals(), "TagAttribute")
NativeCode = _records.build(_HOME, globals(), "NativeCode")
InlineCode = _records.build(_HOME, globals(), "InlineCode")
ConversionDiagnostic = _records.build(_HOME, globals(), "ConversionDiagnostic")
ConversionReport = _records.build(
    _HOME,
    globals(),
    "ConversionReport",
    {"is_exact": property(_is_exact, doc="True when the report holds no diagnostic.")},
)
Segment = _records.build(
    _HOME,
    globals(),
    "Segment",
    {
        "plain_text": property(_engine.plain_text, doc="The text runs and equivalent texts."),
        "validate": _validate,
    },
)

del _is_exact, _validate


def segment_from_legacy(text, parts, tag_map, *, syntax):
    """The validated segment of a legacy part list and tag map read from ``syntax``.

    Parts that do not reproduce ``text`` give a plain-text segment instead.
    """
    return _engine.segment_from_legacy(text, parts, tag_map, syntax)


def legacy_parts_match_text(text, parts, tag_map=None):
    """Whether the parts, read as text (placeholder tokens for codes), equal ``text``."""
    return _engine.legacy_parts_match_text(text, parts, tag_map)


# The two renderings take the segment, the syntax to render and the one it was read in, and
# the policy for codes that syntax cannot show as the readers take it (the projection
# options of pavix._operations); their parameters are not annotated.
_RENDERING = (_operations.param("segment", None), _operations.param("syntax", None))
_RENDERING_KEYWORDS = (
    _operations.param("native_syntax", None),
    *(option for option in _operations.PROJECTION if option[0] == "unsupported_tags"),
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     {
#         "name": name,
#         "parameters": _RENDERING,
#         "keywords": _RENDERING_KEYWORDS,
#         "returns": None,
#         "doc": doc,
#         "body": f"return _engine.{name}(segment, syntax, native_syntax, unsupported_tags)",
#         "annotations": {"unsupported_tags": None},
#     }
#     for name, doc in (
#         (
#             "iter_rendered",
#             "A lazy sequence of the markup pieces of ``segment`` in ``syntax``, one per part.",
#         ),
#         ("render_segment", "The markup of ``segment`` in ``syntax``, in one piece."),
#     )
# ]
def iter_rendered(segment, syntax, *, native_syntax, unsupported_tags=UnsupportedTagPolicy.ERROR):
    """A lazy sequence of the markup pieces of ``segment`` in ``syntax``, one per part."""
    return _engine.iter_rendered(segment, syntax, native_syntax, unsupported_tags)


def render_segment(segment, syntax, *, native_syntax, unsupported_tags=UnsupportedTagPolicy.ERROR):
    """The markup of ``segment`` in ``syntax``, in one piece."""
    return _engine.render_segment(segment, syntax, native_syntax, unsupported_tags)


# End of the functions made from the rows.

_public_home(_HOME, segment_from_legacy, legacy_parts_match_text, iter_rendered, render_segment)


_inline_code = _engine.inline_code
_kind = _engine.kind
_semantic = _engine.semantic
_default_name = _engine.default_name
_escape_text = _engine.escape_text
_render_code = _engine.render_code
_xml_attributes = _engine.xml_attributes
_render_tmx = _engine.render_tmx
_render_xliff_12 = _engine.render_tmx
_render_xliff_2 = _engine.render_xliff_2
_render_idml = _engine.render_idml
_render_html = _engine.render_html
_unsupported = _engine.unsupported
_safe_html_name = _engine.safe_html_name
_html_attributes = _engine.html_attributes
_unsafe_url = _engine.unsafe_url
