import unicodedata

import pytest

from pavix.compat import StrEnum
from pavix.data.lang_codes import Language, Locale

LANGUAGE_ALIASES = [
    ("dv", "div", "Divehi"),
    ("in_", "id", "Indonesian"),
    ("iw", "he", "Hebrew"),
    ("jw", "jv", "Javanese"),
    ("sl", "ls", "Slovenian"),
    ("us", "en", "English"),
    ("yi", "ji", "Yiddish"),
]


def test_language_members_and_names():
    members = list(Language)
    names = list(Language.__members__)
    assert len(members) == 192 and len(names) == 199
    assert (members[0].name, members[-1].name) == ("aa", "zu")
    assert (names[0], names[-1]) == ("aa", "zu")
    assert not {alias for alias, _, _ in LANGUAGE_ALIASES} & {m.name for m in members}
    assert issubclass(Language, StrEnum) and Language.__module__ == "pavix.data.lang_codes"


def test_language_names_in_code_point_order():
    names = list(Language.__members__)
    assert names == sorted(names)
    assert names.index("as_") == names.index("ar") + 1
    assert names.index("syr") == names.index("sx") + 1


@pytest.mark.parametrize(("alias", "member", "value"), LANGUAGE_ALIASES)
def test_language_alias_denotes_earlier_member(alias, member, value):
    assert Language[alias] is Language[member]
    assert getattr(Language, alias).name == member
    assert Language[alias] == value


@pytest.mark.parametrize(
    ("value", "name"),
    [
        ("Indonesian", "id"),
        ("Hebrew", "he"),
        ("English", "en"),
        ("Slovenian", "ls"),
        ("(Afan)/Oromoor/Oriya", "om"),
        ("Oriya", "or_"),
        ("Kirghiz", "ky"),
        ("Kyrgyz", "kz"),
        ("Norwegian (Bokmal)", "nb"),
        ("Norwegian (Nynorsk)", "nn"),
        ("Norwegian", "no"),
    ],
)
def test_language_lookup_by_value(value, name):
    assert Language(value).name == name


def test_language_text_form_is_english_name():
    assert str(Language.de) == "German" and f"{Language.de}" == "German"
    assert Language.de == "German"
    with pytest.raises(ValueError):
        Language("de")


def test_language_codes_as_a_tabular_header_reader_derives_them():
    codes = {name.rstrip("_").lower() for name in Language.__members__}
    assert len(codes) == 199
    assert {"as", "in", "is", "or", "dv", "iw", "jw", "sl", "us", "yi"} <= codes
    assert all(value.isascii() for value in Language.__members__.values())


def test_locale_members_in_definition_order():
    members = list(Locale)
    assert len(members) == 249 and list(Locale.__members__) == [m.name for m in members]
    assert [(m.name, m.value) for m in members[:2]] == [
        ("af", "Afghanistan"),
        ("ax", "Åland Islands"),
    ]
    assert members[-1].name == "zw"
    names = [m.name for m in members]
    assert names.index("us") == names.index("gb") + 1 == names.index("um") - 1


@pytest.mark.parametrize(
    ("name", "value"),
    [
        ("tw", "Taiwan, Province of China[c]"),
        ("cn", "China[c]"),
        ("in_", "India"),
        ("is_", "Iceland"),
        ("as_", "American Samoa"),
        ("tr", "Türkiye"),
        ("de", "Germany"),
        ("ci", "Côte d'Ivoire"),
        ("bh", "Bahrain"),
    ],
)
def test_locale_lookup_by_name_and_value(name, value):
    assert Locale[name] == value and Locale(value).name == name


@pytest.mark.parametrize(
    "text",
    [
        "Taiwan, Province of China",
        "China",
        "Turkiye",
        unicodedata.normalize("NFD", "Türkiye"),
        "de",
        "in",
    ],
)
def test_locale_lookup_of_no_value_fails(text):
    with pytest.raises(ValueError):
        Locale(text)


def test_locale_values_are_composed_and_footnotes_are_part_of_them():
    values = [m.value for m in Locale]
    assert all(unicodedata.is_normalized("NFC", v) for v in values)
    assert sum(not v.isascii() for v in values) == 6
    marked = [v for v in values if v.endswith("]")]
    assert len(marked) == 10 and not any(v.endswith(("[a]", "[b]")) for v in values)
    assert not hasattr(Locale, "in") and Language.in_ is Language.id and Locale.in_ == "India"
