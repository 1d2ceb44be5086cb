"""Python-brace detection against the interpreter's own format-string parser."""

import string

from hypothesis import given, settings
from hypothesis import strategies as st

from pavix.placeholders import PlaceholderSyntax, detect

# Pieces of texts that str.format accepts: literal text, escaped braces and replacement
# fields with names, indexes, attributes, items, conversions and format specs, nested
# fields in a spec included. Quotes and backslashes are left out: inside a field they are
# literal to str.format, while detection treats them as quoting, as other brace syntaxes do.
LITERALS = st.sampled_from(["Hello ", "a", " ", "é", "日本", "{{", "}}", "%s", "$x", ":", "!"])
NAMES = st.sampled_from(["", "0", "1", "name", "user_name", "a.b", "a[0]", "x[key]", "été"])
CONVERSIONS = st.sampled_from(["", "!r", "!s", "!a"])
SPECS = st.sampled_from(["", ":>10", ":.2f", ":x", ":{width}", ":{}", ":%H:%M", ":,"])
FIELDS = st.builds(lambda n, c, s: "{" + n + c + s + "}", NAMES, CONVERSIONS, SPECS)
TEXTS = st.lists(st.one_of(LITERALS, FIELDS), max_size=12).map("".join)


@settings(max_examples=400, deadline=None)
@given(TEXTS)
def test_fields_agree_with_string_formatter(text):
    expected = [
        (name, conversion, spec)
        for _, name, spec, conversion in string.Formatter().parse(text)
        if name is not None
    ]
    found = detect(text, [PlaceholderSyntax.PYTHON_BRACE])
    assert len(found) == len(expected)
    for occurrence, (name, conversion, spec) in zip(found, expected, strict=True):
        written = "{" + name + ("!" + conversion if conversion else "")
        written += (":" + spec if spec else "") + "}"
        assert occurrence.original_text == written
        # The key is the whole field name as written; "{}" gets an automatic "@n".
        if name:
            assert occurrence.key == name and occurrence.key_start_byte is not None
        else:
            assert occurrence.key.startswith("@") and occurrence.key_start_byte is None
