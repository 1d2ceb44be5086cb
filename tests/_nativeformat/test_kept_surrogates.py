"""The one encode of texts that keep their lone surrogates (the bytes the engines are handed
for a str), judged by the interpreter's own codec: UTF-8 with "surrogatepass"."""

import pytest

from pavix import _nativeformat as native


class Text(str):
    """A str subclass: read as the str it holds."""


@pytest.mark.parametrize(
    "text",
    [
        pytest.param("", id="empty"),
        pytest.param("Open file", id="ascii"),
        pytest.param("Öffnen – “Datei”", id="two-and-three-byte"),
        pytest.param("Save 💾 now 𝄞", id="astral"),
        pytest.param("\ud800", id="lone-high"),
        pytest.param("x\udfffy", id="lone-low-between-letters"),
        # A pair of surrogate code points in a str is two lone ones, not the character they
        # would pair into: each keeps its own three-byte form.
        pytest.param("\ud83d\udcbe", id="pair-as-code-points"),
        pytest.param("💾\udc80é\ud800", id="mixed"),
        pytest.param(Text("a\ud800"), id="subclass"),
    ],
)
def test_the_encode_keeping_surrogates_is_the_interpreters_surrogatepass(text):
    encoded = native._utf8_keeping_surrogates(text)
    assert encoded == str(text).encode("utf-8", "surrogatepass")
    # A second read of the same text (its UTF-8 may now be cached) gives the same bytes.
    assert native._utf8_keeping_surrogates(text) == encoded
