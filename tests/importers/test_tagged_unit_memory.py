"""Inline codes of imported units share their immutable texts (ids, attribute names and
values, original texts) between source and target and from unit to unit, while each code
record and its attribute dict stay the caller's own to change."""

import copy
import gc
import pickle
import subprocess
import sys
from pathlib import Path

import pytest

from pavix.importers import import_po, import_tmx

DATA = Path(__file__).resolve().parent / "data"

IMPORTS = {
    "po under a bar": lambda: import_po(str(DATA / "projection_cases.po")),
    "po in one call": lambda: import_po(str(DATA / "projection_cases.po"), progress=False),
    "tmx in one call": lambda: import_tmx(str(DATA / "standard_attributes.tmx"), progress=False),
}


def paired_codes(units):
    """(source code, target code) of every code a unit's source and target both hold."""
    pairs = []
    for unit in units.values():
        if unit.tags is None:
            continue
        targets = unit.tags.target_tag_map
        if not targets and unit.targets:
            (target,) = unit.targets.values()
            targets = target.tags.tag_map if target.tags else {}
        for key, code in unit.tags.source_tag_map.items():
            if key in targets:
                pairs.append((code, targets[key]))
    return pairs


@pytest.mark.parametrize("road", list(IMPORTS))
def test_equal_codes_share_their_texts_but_not_their_records(road):
    pairs = paired_codes(IMPORTS[road]().data)
    assert pairs
    for source, target in pairs:
        assert source is not target and source.attributes is not target.attributes
        assert source.id is target.id and source.original_text is target.original_text
        for name, value in source.attributes.items():
            twin = target.attributes[name]
            assert value is twin or value != twin
    kinds = {id(source.attributes["pavix.placeholder.kind"]) for source, _ in pairs}
    assert len(kinds) == 1  # one "runtime" for every code of every unit


@pytest.mark.parametrize("road", list(IMPORTS))
def test_a_code_part_shares_the_id_of_its_code(road):
    refs = [
        (part, unit.tags.source_tag_map[part.ref])
        for unit in IMPORTS[road]().data.values()
        if unit.tags is not None
        for part in unit.tags.source_parts
        if hasattr(part, "ref")
    ]
    assert refs and all(part.ref is code.id for part, code in refs)


def test_changing_one_code_leaves_its_twin_alone():
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    source, target = paired_codes(units)[0]
    before = dict(source.attributes)
    target.attributes["pavix.placeholder.kind"] = "changed"
    target.id = "other"
    assert source.attributes == before and source.id != "other"


def held_attributes(code):
    """The attribute dict a code record holds, found without reading the field (a read gives
    the record a dict of its own)."""
    (held,) = [value for value in gc.get_referents(code) if isinstance(value, dict)]
    return held


def codes_of(units):
    return [
        code
        for unit in units.values()
        if unit.tags is not None
        for tag_map in (unit.tags.source_tag_map, unit.tags.target_tag_map)
        for code in tag_map.values()
    ]


def test_codes_of_different_units_hold_one_attribute_dict_until_a_caller_reads_it():
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    first, second = units["%d file in %s"], units["%d file in %s[1]"]
    mine = first.tags.source_tag_map["pavix-ph-1"]
    other = second.tags.source_tag_map["pavix-ph-1"]
    shared = held_attributes(other)
    assert held_attributes(mine) is shared
    expected = dict(shared)
    mine.attributes["pavix.placeholder.kind"] = "changed"
    assert held_attributes(mine) is not shared
    assert shared == expected and other.attributes == expected
    assert other.attributes is not shared and other.attributes is other.attributes


COPIES = {
    "pickle": lambda document: pickle.loads(pickle.dumps(document)),
    "deepcopy": copy.deepcopy,
}


@pytest.mark.parametrize("way", list(COPIES))
def test_a_copied_document_gives_every_code_its_own_attributes(way):
    document = import_po(str(DATA / "projection_cases.po"), progress=False)
    copied = COPIES[way](document)
    codes = codes_of(copied.data)
    before = [dict(code.attributes) for code in codes_of(document.data)]
    for code in codes:
        code.attributes["pavix.placeholder.kind"] = "changed"
    assert len({id(code.attributes) for code in codes}) == len(codes)
    assert [dict(code.attributes) for code in codes_of(document.data)] == before


def test_a_replaced_code_class_is_given_attribute_dicts_of_its_own(monkeypatch):
    import pavix.data.tag_types as tag_types

    made = []

    def tie_data(**fields):
        made.append(tag_types.TieData.__wrapped__(**fields))
        return made[-1]

    tie_data.__wrapped__ = tag_types.TieData
    monkeypatch.setattr(tag_types, "TieData", tie_data)
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    codes = codes_of(units)  # built on their first read, with the class of that moment
    assert made and len(codes) == len(made)
    assert len({id(held_attributes(code)) for code in made}) == len(made)


def test_only_so_many_distinct_attribute_sets_are_kept_for_sharing(tmp_path):
    # In an interpreter of its own, so that the sets kept so far are this catalogue's alone.
    entries = ["{early} one", "{early} two"]
    entries += [f"{{name{n}}} filler" for n in range(4200)]
    entries += ["{late} one", "{late} two"]
    catalogue = tmp_path / "many.po"
    catalogue.write_text(
        'msgid ""\nmsgstr ""\n"Language: de\\n"\n\n'
        + "".join(f'msgid "{text}"\nmsgstr ""\n\n' for text in entries),
        encoding="utf-8",
    )
    probe = (
        "import gc, sys\n"
        "from pavix.importers import import_po\n"
        f"units = import_po({str(catalogue)!r}, progress=False).data\n"
        # Codes are built on first read: read them all, in file order.
        "for unit in units.values():\n"
        "    _ = unit.tags.source_tag_map\n"
        "def held(unit_id):\n"
        "    (code,) = units[unit_id].tags.source_tag_map.values()\n"
        "    return [id(v) for v in gc.get_referents(code) if isinstance(v, dict)]\n"
        "print(held('{early} one') == held('{early} two'))\n"
        "print(held('{late} one') == held('{late} two'))\n"
    )
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, check=True)
    assert done.stdout.split() == ["True", "False"]
