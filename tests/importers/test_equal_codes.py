"""Inline codes that repeat from unit to unit (a placeholder's code: its id, its attributes,
its place) are read into a TieData of their own each, with the values of the first equal
code read: a caller's change to one stays with it, every code keeps its own values however
many distinct codes a process reads, and a class replaced in its module is obeyed by the next
read of a code read before."""

import json
import re

import pytest

from pavix.compat import StrEnum
from pavix.data import tag_types
from pavix.importers import import_json_i18n

# The C printf conversions the texts below use, as Python's own regex finds them.
PRINTF = re.compile(rb"%[-+ 0#]*\d*(?:\.\d+)?[dsfx]")
CONVERSIONS = ["%s", "%d", "%5d", "%-3s", "%.2f", "%x", "%08x", "%+d"]


def write_json(tmp_path, texts, name="texts.json"):
    path = tmp_path / name
    path.write_text(json.dumps(texts, ensure_ascii=False), encoding="utf-8")
    return str(path)


def placeholder_ties(unit):
    ties = unit.tags.source_tag_map.values()
    return sorted(ties, key=lambda tie: int(tie.attributes["pavix.placeholder.sequence"]))


def test_equal_codes_are_records_of_their_own(tmp_path):
    path = write_json(tmp_path, {"a": "x %s", "b": "y %s", "c": "z %s"})
    document = import_json_i18n(path, progress=False)
    (first,), (second,), (third,) = (placeholder_ties(document.data[k]) for k in "abc")
    assert first == second == third
    assert first is not second and second is not third
    first.order = 7
    first.original_text = "changed"
    first.attributes["added"] = "yes"
    second.attributes["pavix.placeholder.kind"] = "other"
    assert (third.order, third.original_text) == (0, "%s")
    assert "added" not in third.attributes
    assert third.attributes["pavix.placeholder.kind"] == "runtime"
    # A later read meets the values as the file holds them, not as a caller changed them.
    again = import_json_i18n(path, progress=False)
    (fresh,) = placeholder_ties(again.data["a"])
    assert fresh == third and "added" not in fresh.attributes


def test_many_distinct_codes_each_keep_their_own_values(tmp_path):
    # More distinct codes than a process keeps values for: each text's conversions at
    # places of their own, read twice so that the second read meets codes kept by the first.
    texts = {}
    for number in range(6000):
        first = CONVERSIONS[number % len(CONVERSIONS)]
        second = CONVERSIONS[(number // len(CONVERSIONS)) % len(CONVERSIONS)]
        texts[f"k{number}"] = f"{'w' * (number % 97)} {first} é {second}{'.' * (number % 13)}"
    path = write_json(tmp_path, texts)
    for _ in range(2):
        document = import_json_i18n(path, progress=False)
        for key, text in texts.items():
            unit = document.data[key]
            ties = placeholder_ties(unit)
            # Each code: its conversion as written and where it stands in the text's bytes.
            found = [(m.group().decode(), m.start()) for m in PRINTF.finditer(text.encode())]
            assert [(tie.original_text, tie.position) for tie in ties] == found
            for tie in ties:
                assert tie.id == f"pavix-ph-{tie.attributes['pavix.placeholder.sequence']}"


def test_a_replaced_kind_enumeration_is_obeyed_for_codes_read_before(tmp_path, monkeypatch):
    path = write_json(tmp_path, {"a": "x %s", "b": "y %s"})
    document = import_json_i18n(path, progress=False)
    assert placeholder_ties(document.data["a"])[0].type is tag_types.TieType.PLACEHOLDER_STANDALONE
    other = StrEnum("TieType", {member.name: member.value for member in tag_types.TieType})
    monkeypatch.setattr(tag_types, "TieType", other)
    again = import_json_i18n(path, progress=False)
    # The record field takes the module's class of its build only: the other one's member
    # is refused, as it is for a code read for the first time.
    with pytest.raises(TypeError, match="TieData.type"):
        _ = again.data["a"].tags
