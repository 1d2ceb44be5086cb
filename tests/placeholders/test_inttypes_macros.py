"""gettext writes a C program's `"%" PRIu64` as the directive "%<PRIu64>": every printf macro
the C library's <inttypes.h> defines for a conversion gettext reads there (d, i, o, u, x, X) is
one integer placeholder of the C family, with its flags, width and argument number; any other
name is text. The header itself is the oracle of the names."""

import re
from pathlib import Path

import pytest

from pavix.placeholders import PlaceholderValueType, detect

HEADER = Path("/usr/include/inttypes.h")


def _printf_macros() -> list[str]:
    if not HEADER.exists():
        pytest.fail("<inttypes.h> is missing: g++ of scripts/apt-packages.txt installs it")
    names = set(re.findall(r"#\s*define\s+(PRI[A-Za-z0-9]+)", HEADER.read_text()))
    return sorted(name for name in names if name[3] in "diouxX")


def test_every_printf_macro_of_the_c_library_is_one_integer_placeholder():
    macros = _printf_macros()
    assert len(macros) >= 6 * 14  # 8, 16, 32, 64 bits, LEAST and FAST of each, MAX, PTR
    for name in macros:
        for syntaxes in (["c-printf"], ["objective-c-printf"], None):  # None: automatic
            text = f"a %<{name}> b"
            found = [(o.original_text, o.value_type) for o in detect(text, syntaxes)]
            assert found == [(f"%<{name}>", PlaceholderValueType.INTEGER)], (name, syntaxes)


@pytest.mark.parametrize(
    ("text", "found"),
    [
        ("%1$<PRIdMAX> of %2$s", [("%1$<PRIdMAX>", "1"), ("%2$s", "2")]),
        ("%-5<PRIx32>|%08<PRIu64>", [("%-5<PRIx32>", "@0"), ("%08<PRIu64>", "@1")]),
        ("%<PRIu64>%s", [("%<PRIu64>", "@0"), ("%s", "@1")]),
        # Names the header does not define, and a macro left open, are text.
        ("%<PRIq64> %<PRId128> %<PRIu6> %<PRIdMAXX> %<PRIu64", []),
        ("%<PRIb8>", []),  # C23's binary conversion: gettext reads no "b" in C
    ],
)
def test_macro_forms(text, found):
    assert [(o.original_text, o.key) for o in detect(text, ["c-printf"])] == found


def test_other_printf_languages_read_no_macro():
    for syntax in ("python-percent", "php-printf", "java-formatter", "ruby-format"):
        assert [o.original_text for o in detect("%<PRIu64>", [syntax])] == [], syntax
