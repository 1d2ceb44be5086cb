import re

import pytest

from pavix.data.structure import PluralCategory
from pavix.messages import _cldr_plural_rules as tables

CATEGORY_ORDER = ["zero", "one", "two", "few", "many"]
ITEM = r"\d+(?:\.\.\d+)?"
RELATION = rf"[nivwftce](?: % \d+)? !?= {ITEM}(?:,{ITEM})*"
CONDITION = re.compile(rf"{RELATION}(?: (?:and|or) {RELATION})*")


def test_version_and_sizes():
    assert tables.CLDR_VERSION == "48.2"
    assert len(tables.CARDINAL_RULES) == 227
    assert len(tables.ORDINAL_RULES) == 110


@pytest.mark.parametrize("table", [tables.CARDINAL_RULES, tables.ORDINAL_RULES])
def test_keys_ordered_and_entries_well_formed(table):
    keys = list(table)
    assert keys == sorted(keys)
    assert [k for k in keys if "-" in k] in (["kok-latn", "pt-pt"], ["kok-latn"])
    for key, pairs in table.items():
        assert isinstance(pairs, tuple)
        categories = [category for category, _ in pairs]
        assert categories == sorted(categories, key=CATEGORY_ORDER.index), key
        for category, condition in pairs:
            assert PluralCategory(category) not in (PluralCategory.OTHER, PluralCategory.GENERIC)
            assert CONDITION.fullmatch(condition), (key, condition)


def test_ordinal_keys_are_cardinal_keys():
    assert set(tables.ORDINAL_RULES) <= set(tables.CARDINAL_RULES)
    assert "pt-pt" not in tables.ORDINAL_RULES


def test_pt_pt_has_its_own_cardinal_entry():
    assert tables.CARDINAL_RULES["pt"][0] == ("one", "i = 0..1")
    assert tables.CARDINAL_RULES["pt-pt"][0] == ("one", "i = 1 and v = 0")


@pytest.mark.parametrize("key", ["root", "ja", "zh"])
def test_other_only_locales_have_empty_tuples(key):
    assert tables.CARDINAL_RULES[key] == ()
    assert tables.ORDINAL_RULES[key] == ()


@pytest.mark.parametrize(
    "withdrawn, current",
    [
        ("in", "id"),
        ("iw", "he"),
        ("ji", "yi"),
        ("jw", "jv"),
        ("mo", "ro"),
        ("no", "nb"),
        ("sh", "sr"),
    ],
)
def test_withdrawn_codes_equal_their_successors(withdrawn, current):
    for table in (tables.CARDINAL_RULES, tables.ORDINAL_RULES):
        if withdrawn in table:
            assert table[withdrawn] == table[current]


def test_tables_are_read_only():
    with pytest.raises(TypeError):
        tables.CARDINAL_RULES["xx"] = ()
