# Written from pavix/_types/content.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any, Self, final

from pavix.compat import StrEnum as StrEnum

class TagSyntax(StrEnum):
    NATIVE = "native"
    HTML = "html"
    XLIFF_12 = "xliff-1.2"
    XLIFF_20 = "xliff-2.0"
    XLIFF_21 = "xliff-2.1"
    TMX_14 = "tmx-1.4"
    IDML = "idml"
    DOCX = "docx"
    PPTX = "pptx"

class InlineCodeKind(StrEnum):
    OPEN = "open"
    CLOSE = "close"
    STANDALONE = "standalone"
    ISOLATED_OPEN = "isolated-open"
    ISOLATED_CLOSE = "isolated-close"
    ANNOTATION_OPEN = "annotation-open"
    ANNOTATION_CLOSE = "annotation-close"

class InlineSemantic(StrEnum):
    GENERIC = "generic"
    EMPHASIS = "emphasis"
    STRONG = "strong"
    LINK = "link"
    LINE_BREAK = "line-break"
    IMAGE = "image"
    VARIABLE = "variable"
    ANNOTATION = "annotation"

class UnsupportedTagPolicy(StrEnum):
    ERROR = "error"
    PLACEHOLDER = "placeholder"
    DROP = "drop"

class ConversionOutcome(StrEnum):
    EXACT = "exact"
    PLACEHOLDER = "placeholder"
    DROPPED = "dropped"

class TagIntegrityError(ValueError):
    pass

@final
class TagAttribute:
    namespace: str | None
    name: str
    value: str
    __match_args__ = ("namespace", "name", "value")
    def __new__(cls, namespace: str | None, name: str, value: str) -> Self: ...
    def __hash__(self) -> int: ...

@final
class NativeCode:
    syntax: TagSyntax
    name: str
    namespace: str | None
    attributes: tuple
    payload: str | None
    equivalent_text: str | None
    __match_args__ = ("syntax", "name", "namespace", "attributes", "payload", "equivalent_text")
    def __new__(
        cls,
        syntax: TagSyntax,
        name: str,
        namespace: str | None = None,
        attributes: tuple = ...,
        payload: str | None = None,
        equivalent_text: str | None = None,
    ) -> Self: ...
    def __hash__(self) -> int: ...

@final
class InlineCode:
    id: str
    kind: InlineCodeKind
    semantic: InlineSemantic
    pair_id: str | None
    alignment_id: str | None
    text_offset: int
    order: int
    native: NativeCode
    __match_args__ = (
        "id",
        "kind",
        "semantic",
        "pair_id",
        "alignment_id",
        "text_offset",
        "order",
        "native",
    )
    def __new__(
        cls,
        id: str,
        kind: InlineCodeKind,
        semantic: InlineSemantic,
        pair_id: str | None,
        alignment_id: str | None,
        text_offset: int,
        order: int,
        native: NativeCode,
    ) -> Self: ...
    def __hash__(self) -> int: ...

@final
class ConversionDiagnostic:
    code_id: str
    source_syntax: TagSyntax
    destination_syntax: TagSyntax
    outcome: ConversionOutcome
    message: str
    __match_args__ = ("code_id", "source_syntax", "destination_syntax", "outcome", "message")
    def __new__(
        cls,
        code_id: str,
        source_syntax: TagSyntax,
        destination_syntax: TagSyntax,
        outcome: ConversionOutcome,
        message: str,
    ) -> Self: ...
    def __hash__(self) -> int: ...

@final
class ConversionReport:
    diagnostics: tuple
    __match_args__ = ("diagnostics",)
    def __new__(cls, diagnostics: tuple = ...) -> Self: ...
    def __hash__(self) -> int: ...
    @property
    def is_exact(self) -> Any: ...

@final
class Segment:
    parts: list
    codes: dict
    __match_args__ = ("parts", "codes")
    def __new__(cls, parts: list = ..., codes: dict = ...) -> Self: ...
    @property
    def plain_text(self) -> Any: ...
    def validate(self): ...

def segment_from_legacy(text, parts, tag_map, *, syntax): ...
def legacy_parts_match_text(text, parts, tag_map=None): ...
def iter_rendered(
    segment, syntax, *, native_syntax, unsupported_tags=UnsupportedTagPolicy.ERROR
): ...
def render_segment(
    segment, syntax, *, native_syntax, unsupported_tags=UnsupportedTagPolicy.ERROR
): ...
