"""Runtime placeholders of program strings: detection, projection, canonical text, reform.

The engine runs in the native module; this module holds the vocabularies, the result
records and thin calls that check arguments, forward them and wrap the results.
"""

from pavix.compat import StrEnum
from pavix.data.structure import Data
from pavix.pavixcore import records as _records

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


class PlaceholderRole(StrEnum):
    VALUE = "value"
    WIDTH = "width"
    PRECISION = "precision"
    SELECTOR = "selector"
    MARKUP = "markup"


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


PlaceholderOccurrence = _records.build(__name__, globals(), "PlaceholderOccurrence")
PlaceholderProjection = _records.build(__name__, globals(), "PlaceholderProjection")
CanonicalPlaceholderText = _records.build(__name__, globals(), "CanonicalPlaceholderText")
ReformedTarget = _records.build(__name__, globals(), "ReformedTarget")


def _syntax_values(syntaxes):
    if syntaxes is None:
        return None
    if isinstance(syntaxes, str):
        # A bare name would be read as its characters, each an unknown syntax.
        _records.expect(syntaxes, (list, tuple), "iterable of syntax names")
    values = []
    for item in syntaxes:
        if isinstance(item, PlaceholderSyntax):
            values.append(item.value)
        else:
            _records.expect(item, str, "union[pavix.placeholders.PlaceholderSyntax, str]")
            values.append(item)
    return tuple(values)


def _check_bool(value):
    _records.expect(value, bool, "bool")


def _check_limit(value):
    if value is not None and (isinstance(value, bool) or not isinstance(value, int)):
        _records.expect(value, type(None), "optional[int]")


def _options(syntaxes, gettext_flags, auto_detect, limits):
    _check_bool(auto_detect)
    for limit in limits:
        _check_limit(limit)
    return (_syntax_values(syntaxes), gettext_flags, auto_detect, *limits)


def _run_on_texts(native_name, texts, syntaxes, gettext_flags, auto_detect, limits):
    """Checks the texts and options, then calls the native function of that name."""
    from pavix import _nativeformat

    for text in texts:
        _records.expect(text, str, "str")
    options = _options(syntaxes, gettext_flags, auto_detect, limits)
    return getattr(_nativeformat, native_name)(*texts, *options)


def _expect_shape(result, length, shape):
    if not isinstance(result, tuple) or len(result) != length:
        raise TypeError(f"{shape} expected from the placeholder engine; got {result!r}")


def _expect_unit(result):
    if not isinstance(result, Data):
        raise TypeError(f"Data expected from the placeholder engine; got {result!r}")
    return result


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
):
    """The placeholders of `text`, in text order."""
    limits = (max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting)
    found = _run_on_texts("detect_placeholders", (text,), syntaxes, gettext_flags, auto_detect,
                          limits)
    if not isinstance(found, list):
        raise TypeError(f"list of 9-tuples expected from the placeholder engine; got {found!r}")
    occurrences = []
    for item in found:
        _expect_shape(item, 9, "9-tuple")
        syntax, role, value_type, *rest = item
        occurrences.append(
            PlaceholderOccurrence(
                PlaceholderSyntax(syntax),
                PlaceholderRole(role),
                PlaceholderValueType(value_type),
                *rest,
            )
        )
    return tuple(occurrences)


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
):
    """`text` with every placeholder replaced by a protected token."""
    limits = (max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting)
    result = _run_on_texts("project_placeholders", (text,), syntaxes, gettext_flags,
                           auto_detect, limits)
    _expect_shape(result, 4, "4-tuple (text, tag_map, parts, token_prefix)")
    return PlaceholderProjection(*result)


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
):
    """The translation memory's match form of `text` and its placeholder signature."""
    limits = (max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting)
    result = _run_on_texts("canonicalize_placeholders", (text,), syntaxes, gettext_flags,
                           auto_detect, limits)
    _expect_shape(result, 2, "2-tuple (text, signature)")
    return CanonicalPlaceholderText(*result)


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
):
    """A memory candidate's target with its placeholders rewritten for `query_source`."""
    limits = (max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting)
    result = _run_on_texts("reform_placeholders",
                           (candidate_source, candidate_target, query_source), syntaxes,
                           gettext_flags, auto_detect, limits)
    _expect_shape(result, 3, "3-tuple (text, changed, signature)")
    return ReformedTarget(*result)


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
):
    """A new unit whose texts have their placeholders projected into tokens."""
    from pavix._nativeformat import project_data_placeholders

    _records.expect(data, Data, "pavix.data.structure.Data")
    for flag in (runtime_placeholders, inline_placeholders, project_targets):
        _check_bool(flag)
    limits = (max_input_bytes, max_occurrences, max_placeholder_bytes, max_nesting)
    return _expect_unit(
        project_data_placeholders(
            data,
            runtime_placeholders,
            inline_placeholders,
            project_targets,
            *_options(syntaxes, gettext_flags, auto_detect, limits),
        )
    )


def resolve_data(data):
    """A new unit with every projected token restored to the placeholder it stands for."""
    from pavix._nativeformat import resolve_data_placeholders

    _records.expect(data, Data, "pavix.data.structure.Data")
    return _expect_unit(resolve_data_placeholders(data))


def literalize_data(data):
    """A new unit whose tokens stay as literal text, without the codes behind them."""
    from pavix._nativeformat import literalize_data_placeholders

    _records.expect(data, Data, "pavix.data.structure.Data")
    return _expect_unit(literalize_data_placeholders(data))
