# Written from pavix/placeholders.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Self, final

from pavix.compat import StrEnum

__all__ = [
    "CanonicalPlaceholderText",
    "PlaceholderOccurrence",
    "PlaceholderProjection",
    "PlaceholderRole",
    "PlaceholderSyntax",
    "PlaceholderValueType",
    "ReformedTarget",
    "canonicalize",
    "detect",
    "literalize_data",
    "project",
    "project_data",
    "reform",
    "resolve_data",
]

@final
class CanonicalPlaceholderText:
    text: str
    signature: str
    __match_args__ = ("text", "signature")
    def __new__(cls, text: str, signature: str) -> Self: ...
    def __hash__(self) -> int: ...

@final
class PlaceholderOccurrence:
    syntax: PlaceholderSyntax
    role: PlaceholderRole
    value_type: PlaceholderValueType
    key: str
    start_byte: int
    end_byte: int
    key_start_byte: int | None
    key_end_byte: int | None
    original_text: str
    __match_args__ = (
        "syntax",
        "role",
        "value_type",
        "key",
        "start_byte",
        "end_byte",
        "key_start_byte",
        "key_end_byte",
        "original_text",
    )
    def __new__(
        cls,
        syntax: PlaceholderSyntax,
        role: PlaceholderRole,
        value_type: PlaceholderValueType,
        key: str,
        start_byte: int,
        end_byte: int,
        key_start_byte: int | None,
        key_end_byte: int | None,
        original_text: str,
    ) -> Self: ...
    def __hash__(self) -> int: ...

@final
class PlaceholderProjection:
    text: str
    tag_map: dict
    parts: list
    token_prefix: str
    __match_args__ = ("text", "tag_map", "parts", "token_prefix")
    def __new__(cls, text: str, tag_map: dict, parts: list, token_prefix: str) -> Self: ...
    def __hash__(self) -> int: ...

class PlaceholderRole(StrEnum):
    VALUE = "value"
    WIDTH = "width"
    PRECISION = "precision"
    SELECTOR = "selector"
    MARKUP = "markup"

class PlaceholderSyntax(StrEnum):
    C_PRINTF = "c-printf"
    OBJECTIVE_C_PRINTF = "objective-c-printf"
    CXX_PRINTF = "cxx-printf"
    CXX_STD_FORMAT = "cxx-std-format"
    PYTHON_PERCENT = "python-percent"
    PYTHON_BRACE = "python-brace"
    JAVA_MESSAGE_FORMAT = "java-message-format"
    JAVA_FORMATTER = "java-formatter"
    ICU_MESSAGE_FORMAT_1 = "icu-message-format-1"
    UNICODE_MESSAGE_FORMAT_2 = "unicode-message-format-2"
    DOTNET_COMPOSITE = "dotnet-composite"
    JAVASCRIPT_PRINTF = "javascript-printf"
    ECMASCRIPT_TEMPLATE = "ecmascript-template"
    RUST_FORMAT = "rust-format"
    GO_FORMAT = "go-format"
    RUBY_FORMAT = "ruby-format"
    PHP_PRINTF = "php-printf"
    SHELL_PRINTF = "shell-printf"
    AWK_PRINTF = "awk-printf"
    LUA_PRINTF = "lua-printf"
    OBJECT_PASCAL = "object-pascal"
    MODULA2_PRINTF = "modula2-printf"
    D_FORMAT = "d-format"
    OCAML_PRINTF = "ocaml-printf"
    QT_ARG = "qt-arg"
    QT_PLURAL = "qt-plural"
    KDE = "kde"
    KDE_KUIT = "kde-kuit"
    BOOST = "boost"
    TCL_PRINTF = "tcl-printf"
    PERL_PRINTF = "perl-printf"
    PERL_BRACE = "perl-brace"
    SCHEME = "scheme"
    LISP = "lisp"
    ELISP = "elisp"
    LIBREP = "librep"
    SMALLTALK = "smalltalk"
    FLUENT = "fluent"
    MUSTACHE = "mustache"
    HANDLEBARS = "handlebars"
    SHELL_PARAMETER = "shell-parameter"
    SWIFT_INTERPOLATION = "swift-interpolation"
    GCC_INTERNAL = "gcc-internal"
    GFC_INTERNAL = "gfc-internal"
    YCP = "ycp"

class PlaceholderValueType(StrEnum):
    ANY = "any"
    STRING = "string"
    INTEGER = "integer"
    NUMBER = "number"
    FLOAT = "float"
    CHARACTER = "character"
    DATE = "date"
    TIME = "time"
    POINTER = "pointer"
    COUNT = "count"

@final
class ReformedTarget:
    text: str
    changed: bool
    signature: str
    __match_args__ = ("text", "changed", "signature")
    def __new__(cls, text: str, changed: bool, signature: str) -> Self: ...
    def __hash__(self) -> int: ...

def canonicalize(
    text,
    syntaxes=None,
    gettext_flags=None,
    *,
    auto_detect=True,
    max_input_bytes=None,
    max_occurrences=None,
    max_placeholder_bytes=None,
    max_nesting=None,
): ...
def detect(
    text,
    syntaxes=None,
    gettext_flags=None,
    *,
    auto_detect=True,
    max_input_bytes=None,
    max_occurrences=None,
    max_placeholder_bytes=None,
    max_nesting=None,
): ...
def literalize_data(data): ...
def project(
    text,
    syntaxes=None,
    gettext_flags=None,
    *,
    auto_detect=True,
    max_input_bytes=None,
    max_occurrences=None,
    max_placeholder_bytes=None,
    max_nesting=None,
): ...
def project_data(
    data,
    *,
    runtime_placeholders=True,
    inline_placeholders=True,
    project_targets=True,
    syntaxes=None,
    gettext_flags=None,
    auto_detect=True,
    max_input_bytes=None,
    max_occurrences=None,
    max_placeholder_bytes=None,
    max_nesting=None,
): ...
def reform(
    candidate_source,
    candidate_target,
    query_source,
    syntaxes=None,
    gettext_flags=None,
    *,
    auto_detect=True,
    max_input_bytes=None,
    max_occurrences=None,
    max_placeholder_bytes=None,
    max_nesting=None,
): ...
def resolve_data(data): ...
