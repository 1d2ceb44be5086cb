"""Inline codes of imported units share their immutable texts (ids, attribute names and
values, original texts) between source and target and from unit to unit, while each code
record and its attribute dict stay the caller's own to change."""

import copy
import gc
import pickle
import subprocess
import sys
import tracemalloc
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
    # In an interpreter of its own: the attribute sets kept for sharing are bounded, and the
    # imports of earlier tests in this process may have used them up.
    probe = (
        f"import sys; sys.path.insert(0, {str(Path(__file__).parent)!r})\n"
        f"import {Path(__file__).stem} as probe; probe.check_shared_codes({road!r})\n"
    )
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr


def check_shared_codes(road):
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


def allocated_by(read):
    """Bytes the interpreter allocates while `read` runs, and what it returns."""
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        value = read()
        return tracemalloc.get_traced_memory()[0] - before, value
    finally:
        tracemalloc.stop()


def test_codes_of_different_units_hold_one_attribute_dict_until_a_caller_reads_it():
    # The shared dict is never handed out (nor shown to the collector's referents): the first
    # read of a code's attributes makes its own copy, later reads give that copy.
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    first, second = units["%d file in %s"], units["%d file in %s[1]"]
    mine = first.tags.source_tag_map["pavix-ph-1"]
    other = second.tags.source_tag_map["pavix-ph-1"]
    assert not any(isinstance(held, dict) for held in gc.get_referents(mine))
    copied, attributes = allocated_by(lambda: mine.attributes)
    again, same = allocated_by(lambda: mine.attributes)
    assert copied >= sys.getsizeof({}) and again == 0 and same is attributes
    expected = dict(attributes)
    mine.attributes["pavix.placeholder.kind"] = "changed"
    assert other.attributes == expected and other.attributes is other.attributes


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
        "import tracemalloc\n"
        "from pavix.importers import import_po\n"
        f"units = import_po({str(catalogue)!r}, progress=False).data\n"
        # Codes are built on first read: read all but two, in file order.
        "for unit_id, unit in units.items():\n"
        "    if unit_id not in ('{early} two', '{late} two'):\n"
        "        _ = unit.tags\n"
        "def made(unit_id):\n"
        "    tracemalloc.start()\n"
        "    _ = units[unit_id].tags\n"
        "    size = tracemalloc.get_traced_memory()[0]\n"
        "    tracemalloc.stop()\n"
        "    return size\n"
        "print(made('{early} two'), made('{late} two'))\n"
    )
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, check=True)
    early, late = map(int, done.stdout.split())
    # Past the bound, a code's attributes are a dict of its own, made with it.
    assert late - early >= sys.getsizeof({})
