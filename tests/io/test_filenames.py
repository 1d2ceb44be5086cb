import unicodedata

import pytest
from hypothesis import given
from hypothesis import strategies as st

from pavix.io import filenames
from pavix.io.filenames import LocaleFilenameError, locale_output_names


def refusal(locales, prefix="", suffix=".po"):
    with pytest.raises(LocaleFilenameError) as caught:
        locale_output_names(locales, prefix=prefix, suffix=suffix)
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.args == (error.reason,) and str(error) == error.reason
    return error.reason, error.locale, error.filename


@pytest.mark.parametrize(
    "locales, prefix, suffix, expected",
    [
        ([], "", ".po", ()),
        (["de", "fr"], "", ".po", (("de", "de.po"), ("fr", "fr.po"))),
        (
            ["de", "fr", "de"],
            "messages-",
            ".po",
            (("de", "messages-de.po"), ("fr", "messages-fr.po")),
        ),
        (
            ["com0", "lpt10", "console", "con_x"],
            "",
            ".json",
            (
                ("com0", "com0.json"),
                ("lpt10", "lpt10.json"),
                ("console", "console.json"),
                ("con_x", "con_x.json"),
            ),
        ),
        # The caller's text comes back as given; only the name is in NFC.
        (["pt-e\u0301"], "", ".po", (("pt-e\u0301", "pt-\u00e9.po"),)),
        # Prefix and suffix are neither normalised nor checked for characters or device names.
        (["de"], "con/", "?.po", (("de", "con/de?.po"),)),
        (["\U0001f600"], "", ".po", (("\U0001f600", "\U0001f600.po"),)),
        (("zh-Hant", "sr-Latn"), "", "", (("zh-Hant", "zh-Hant"), ("sr-Latn", "sr-Latn"))),
    ],
)
def test_names(locales, prefix, suffix, expected):
    assert locale_output_names(iter(locales), prefix=prefix, suffix=suffix) == expected


@pytest.mark.parametrize(
    "locales, expected",
    [
        (["con"], ("reserved", "con", None)),
        (["CON"], ("reserved", "CON", None)),
        (["con.utf8"], ("reserved", "con.utf8", None)),
        (["Aux"], ("reserved", "Aux", None)),
        (["com\u00b9"], ("reserved", "com\u00b9", None)),
        (["LPT\u00b3"], ("reserved", "LPT\u00b3", None)),
        (["clock$"], ("reserved", "clock$", None)),
        ([""], ("unsafe", "", None)),
        (["."], ("unsafe", ".", None)),
        ([".."], ("unsafe", "..", None)),
        ([".de"], ("unsafe", ".de", None)),
        (["de."], ("unsafe", "de.", None)),
        (["de "], ("unsafe", "de ", None)),
        (["pt BR"], ("unsafe", "pt BR", None)),
        (["pt\u00a0BR"], ("unsafe", "pt\u00a0BR", None)),
        (["a/b"], ("unsafe", "a/b", None)),
        (["a\\b"], ("unsafe", "a\\b", None)),
        (["a:b"], ("unsafe", "a:b", None)),
        (["a<b"], ("unsafe", "a<b", None)),
        (["a*"], ("unsafe", "a*", None)),
        (["de\x01"], ("unsafe", "de\x01", None)),
        (["de\u200b"], ("unsafe", "de\u200b", None)),
        (["de\ue000"], ("unsafe", "de\ue000", None)),
        (["de\u2028"], ("unsafe", "de\u2028", None)),
        (["de\ud800"], ("unsafe", "de\ud800", None)),
        (["de", "fr", "con"], ("reserved", "con", None)),
        (["en-US", "en-us"], ("collision", "en-us", "en-us.po")),
        (["pt-\u00e9", "pt-e\u0301"], ("collision", "pt-e\u0301", "pt-\u00e9.po")),
        (["stra\u00dfe", "STRASSE"], ("collision", "STRASSE", "STRASSE.po")),
    ],
)
def test_refusals(locales, expected):
    assert refusal(locales) == expected


def test_lengths_in_code_points_bytes_nfd_and_utf16():
    limit = filenames.MAX_PORTABLE_FILENAME_BYTES
    assert limit == filenames.MAX_PORTABLE_FILENAME_UTF16_UNITS == 255
    exact = "a" * (limit - 3)
    assert locale_output_names([exact], suffix=".po") == ((exact, exact + ".po"),)
    # One code point too many is refused before any name is built.
    assert refusal([exact + "a"]) == ("too_long", exact + "a", None)
    # Prefix and suffix alone.
    assert refusal(["de"], prefix="p" * 200, suffix="s" * 56) == (
        "too_long",
        None,
        "p" * 200 + "s" * 56,
    )
    # Two-byte characters: few code points, too many bytes.
    wide = "\u00e9" * 127
    assert refusal([wide]) == ("too_long", wide, wide + ".po")
    # Astral symbols: four bytes and two UTF-16 units each.
    assert len(locale_output_names(["\U0001f600" * 63], suffix=".po")) == 1
    faces = "\U0001f600" * 64
    assert refusal([faces]) == ("too_long", faces, faces + ".po")


def test_name_that_grows_past_the_limit_in_nfd_is_too_long():
    hangul = "\ud55c" * 84  # 3 bytes composed, 9 bytes decomposed (three jamo)
    name = hangul + ".po"
    composed = len(name.encode())
    decomposed = len(unicodedata.normalize("NFD", name).encode())
    assert composed <= 255 < decomposed
    assert refusal([hangul]) == ("too_long", hangul, name)
    fits = "\u00e9" * 84  # 2 bytes composed, 3 decomposed: 255 bytes with ".po"
    assert len(unicodedata.normalize("NFD", fits + ".po").encode()) == 255
    assert locale_output_names([fits], suffix=".po") == ((fits, fits + ".po"),)


def test_lone_surrogate_in_suffix_makes_the_name_unsafe():
    assert refusal(["de"], suffix=".p\udc80") == ("unsafe", "de", "de.p\udc80")


def test_item_limit_counts_repeats():
    distinct = [f"l{i}" for i in range(filenames.MAX_LOCALE_OUTPUTS)]
    assert len(locale_output_names(distinct, suffix=".po")) == 256
    assert refusal(distinct + ["l0"]) == ("too_many", None, None)
    assert refusal(["de"] * 257) == ("too_many", None, None)


def test_items_are_read_one_at_a_time_and_stay_consumed():
    items = iter(["de", "con", "fr", "it"])
    refusal(items)
    assert list(items) == ["fr", "it"]


@pytest.mark.parametrize(
    "locales, prefix, suffix",
    [([b"de"], "", ".po"), (["de", 5], "", ".po"), (["de"], None, ".po"), (["de"], "", b".po")],
)
def test_non_text_is_a_type_error(locales, prefix, suffix):
    with pytest.raises(TypeError):
        locale_output_names(locales, prefix=prefix, suffix=suffix)


def test_error_fields_by_keyword_only():
    error = LocaleFilenameError("collision", locale="en-us", filename="en-us.po")
    assert (error.reason, error.locale, error.filename) == ("collision", "en-us", "en-us.po")
    with pytest.raises(TypeError):
        LocaleFilenameError("collision", "en-us")


FOLDABLE = "aAsS\u00df\u00e9\u00c9e\u0301\ufb01fiI\u0130\u0131kK\u212a"


@given(st.text(FOLDABLE, min_size=1, max_size=6), st.text(FOLDABLE, min_size=1, max_size=6))
def test_collisions_agree_with_casefold_then_nfc(first, second):
    def key(text):
        return unicodedata.normalize("NFC", (text + ".po").casefold())

    locales = [first, second]
    if first == second:
        assert len(locale_output_names(locales, suffix=".po")) == 1
    elif key(first) == key(second):
        assert refusal(locales)[0] == "collision"
    else:
        assert len(locale_output_names(locales, suffix=".po")) == 2
