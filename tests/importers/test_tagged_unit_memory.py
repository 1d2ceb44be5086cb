"""Inline codes of imported units share their immutable texts (ids, attribute names and
values, original texts) between source and target and from unit to unit, while each code
record and its attribute dict stay the caller's own to change."""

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


def test_changing_one_code_leaves_its_twin_alone():
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    source, target = paired_codes(units)[0]
    before = dict(source.attributes)
    target.attributes["pavix.placeholder.kind"] = "changed"
    target.id = "other"
    assert source.attributes == before and source.id != "other"
