"""Syntax-neutral inline content of one segment and its rendering into markup.

A ``Segment`` is an ordered list of text runs (``TextPart``) and references to inline codes
(``CodePart``); the codes sit in a map keyed by reference. Segments are built from the
legacy part lists and tag maps of the document records and rendered as HTML, XLIFF 1.2,
XLIFF 2, TMX 1.4 or IDML markup. The work is done by the core extension.
"""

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
from pavix.compat import StrEnum as StrEnum
