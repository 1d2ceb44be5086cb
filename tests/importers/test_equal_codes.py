"""Inline codes that repeat from unit to unit (a placeholder's code: its id, its attributes,
its place) are read into a TieData of their own each, with the values of the first equal
code read: a caller's change to one stays with it, every code keeps its own values however
many distinct codes a process reads, and a class replaced in its module is obeyed by the next
read of a code read before. A code's own attributes (a link's target) wait packed for their
first read, and then are what the file holds, in a dict of the code's own."""

import copy
import json
import pickle
import re

import lxml.html
import pytest

from pavix.compat import StrEnum
from pavix.data import tag_types
from pavix.importers import import_html, import_json_i18n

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


def links_of(document):
    ties = []
    for unit in document.data.values():
        if unit.tags is not None:
            ties += [t for t in unit.tags.source_tag_map.values() if t.type == "a.open"]
    return ties


def own_attributes(tie):
    return {k: v for k, v in tie.attributes.items() if not k.startswith("pavix.placeholder.")}


def write_page(tmp_path, paragraphs):
    path = tmp_path / "page.html"
    body = "".join(f"<p>{paragraph}</p>\n" for paragraph in paragraphs)
    head = '<head><meta charset="utf-8"></head>'
    path.write_text(f"<!DOCTYPE html><html>{head}<body>{body}</body></html>", encoding="utf-8")
    return path


# More distinct attribute sets than the process-wide table of sets holds: the codes read once it
# is full pack their attributes with themselves.
MORE_SETS_THAN_SHARED = 4200


def test_a_codes_own_attributes_are_the_pages(tmp_path):
    paragraphs = [
        f'Read <a href="#k{n}" title="t &amp; {n}" data-x="é{n}">part {n}</a> now'
        for n in range(MORE_SETS_THAN_SHARED)
    ]
    path = write_page(tmp_path, paragraphs)
    links = links_of(import_html(str(path), progress=False))
    expected = [dict(a.attrib) for a in lxml.html.parse(str(path)).iter("a")]
    assert [own_attributes(tie) for tie in links] == expected


def test_equal_own_attributes_are_dicts_of_their_own(tmp_path):
    filled = [f'<a href="#fill{n}">{n}</a>' for n in range(MORE_SETS_THAN_SHARED)]
    import_html(str(write_page(tmp_path, filled)), progress=False)
    path = write_page(tmp_path, ['See <a href="#same-own">this</a>'] * 3)
    first, second, third = links_of(import_html(str(path), progress=False))
    # Copies and pickles of a code whose attributes were never read hold them too.
    assert own_attributes(pickle.loads(pickle.dumps(third))) == {"href": "#same-own"}
    assert own_attributes(copy.deepcopy(second)) == {"href": "#same-own"}
    assert first.attributes == second.attributes and first.attributes is not second.attributes
    first.attributes["href"] = "#changed"
    del second.attributes["pavix.placeholder.kind"]
    assert third.attributes["href"] == "#same-own" and "pavix.placeholder.kind" in third.attributes
    again = links_of(import_html(str(path), progress=False))
    assert [own_attributes(tie) for tie in again] == [{"href": "#same-own"}] * 3
