import pytest

from pavix.data.lang_codes import Language
from pavix.tabular import normalize_language_header, parse_base_lang


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        ("de", "de"),
        ("EN_us", "en-US"),
        ("  fr-ca\t", "fr-CA"),
        ("zh_hant_tw", "zh-Hant-TW"),
        ("es-419", "es-419"),
        ("sr-LATN-rs", "sr-Latn-RS"),
        ("en-GB-OXENDICT", "en-GB-oxendict"),
        ("\ufeffpt-br", "pt-BR"),
        ("\u2003\ufeff\ufeffpt-br\u3000", "pt-BR"),
        ("\ufeff pt-br", ""),
        ("DE-de", "de-DE"),
        ("de-a1", "de-a1"),
        ("de-12", "de-12"),
        ("de-ESP", "de-esp"),
        ("id", "id"),
        ("de-abcdefgh", "de-abcdefgh"),
        ("de-abcdefghi", ""),
        ("English", ""),
        ("xx", ""),
        ("qq-XX", ""),
        ("de-", ""),
        ("de-x", ""),
        ("de.CH", ""),
        # A locale as gettext names one: its codeset after a region, its modifier.
        ("sr@latin", "sr@latin"),
        ("SR_rs@Latin", "sr-RS@latin"),
        ("zh_TW.Big5", "zh-TW.Big5"),
        ("es_ES.UTF-8@euro", "es-ES.UTF-8@euro"),
        ("ca@", ""),
        ("ca@va-lencia", ""),
        ("zh_TW.", ""),
        # Codes the table lacks name no language here: only a sheet's layout reads them.
        ("ast", ""),
        ("cak@latin", ""),
        ("", ""),
        ("\ud800", ""),
    ],
)
def test_normalize_language_header(value, expected):
    assert normalize_language_header(value) == expected


def test_every_language_code_is_a_tag():
    codes = {name.rstrip("_").lower() for name in Language.__members__}
    accepted = {code for code in codes if 2 <= len(code) <= 3 and code.isalpha()}
    assert accepted and all(normalize_language_header(code.upper()) == code for code in accepted)


def test_normalize_language_header_wants_a_str():
    with pytest.raises(TypeError):
        normalize_language_header(b"de")


@pytest.mark.parametrize(
    ("locale", "base"),
    [("en_US", "en"), ("DE", "de"), ("English", "english"), ("", ""), (" de-AT", " de")],
)
def test_parse_base_lang(locale, base):
    assert parse_base_lang(locale) == base
