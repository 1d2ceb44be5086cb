"""Runtime placeholders of program strings: detection, projection, canonical text, reform.

The engine runs in the native module; this module holds the vocabularies and the result
records, and binds the native functions under their public names.
"""

from pavix._enumeration import enumeration as _enumeration
from pavix._lazy_face import lazy_face
from pavix.compat import StrEnum
from pavix.pavixcore import records as _records

TYPE_CHECKING = False
if TYPE_CHECKING:
    from pavix._nativeformat.placeholder_functions import (
        canonicalize,
        detect,
        literalize_data,
        project,
        project_data,
        reform,
        resolve_data,
    )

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


@_enumeration(StrEnum)
class PlaceholderSyntax:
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


@_enumeration(StrEnum)
class PlaceholderRole:
    VALUE = "value"
    WIDTH = "width"
    PRECISION = "precision"
    SELECTOR = "selector"
    MARKUP = "markup"


@_enumeration(StrEnum)
class PlaceholderValueType:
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
    """The syntax names of `syntaxes` as the native functions take them: None, or a tuple of
    the members' values and the strings as given (the engine normalises and checks names)."""
    if syntaxes is None:
        return None
    if isinstance(syntaxes, str):
        # A bare name would be read as its characters, each an unknown syntax.
        _records.expect(syntaxes, (list, tuple), "syntaxes: iterable of syntax names")
    values = []
    for item in syntaxes:
        if isinstance(item, PlaceholderSyntax):
            values.append(item.value)
        else:
            _records.expect(item, str, "syntaxes: union[pavix.placeholders.PlaceholderSyntax, str]")
            values.append(item)
    return tuple(values)


# The seven functions are the native module's own: a call is one native call, which checks the
# arguments and returns finished records. Lazy: importing this module does not load the native
# module.
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "canonicalize": "pavix._nativeformat.placeholder_functions:canonicalize",
        "detect": "pavix._nativeformat.placeholder_functions:detect",
        "literalize_data": "pavix._nativeformat.placeholder_functions:literalize_data",
        "project": "pavix._nativeformat.placeholder_functions:project",
        "project_data": "pavix._nativeformat.placeholder_functions:project_data",
        "reform": "pavix._nativeformat.placeholder_functions:reform",
        "resolve_data": "pavix._nativeformat.placeholder_functions:resolve_data",
    },
)
