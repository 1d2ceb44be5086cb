# Written from pavix/types/content.py by scripts/generate_stubs.py.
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
from pavix.compat import StrEnum as StrEnum
