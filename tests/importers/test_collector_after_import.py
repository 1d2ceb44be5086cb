"""After an import, and after a caller has read every unit's texts and inline codes, the
records that hold only plain values (texts, numbers, enumeration members, other such
records) stay out of the cycle collector, so the caller's collections do not walk the
document; and a program that imports again and again keeps collecting its own garbage."""

import gc
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from pavix.data.structure import Data, Tags, TargetData, TargetTags
from pavix.data.tag_types import TieData
from pavix.importers import import_html, import_po, import_tmx, import_xliff

DATA = Path(__file__).resolve().parent / "data"

IMPORTS = {
    "po under a bar": lambda: import_po(str(DATA / "projection_cases.po")),
    "po in one call": lambda: import_po(str(DATA / "projection_cases.po"), progress=False),
    "tmx in one call": lambda: import_tmx(str(DATA / "standard_attributes.tmx"), progress=False),
    "xliff with codes": lambda: import_xliff(str(DATA / "restype.xlf"), progress=False),
    # Looking for a unit's XLIFF identity reads its extensions without making them.
    "html page": lambda: import_html(str(DATA / "two_paragraphs.html")),
}


def walk(units, targets):
    """What a writer of the caller's own reads: each unit's source, target and inline codes,
    and with `targets` each target's text and codes; returns the records the walk met."""
    met = []
    for unit in units.values():
        _ = unit.source, unit.target
        met.append(unit)
        for target in unit.targets.values() if targets else ():
            _ = target.text
            met.append(target)
            if target.tags is not None:
                met += walk_tags([target.tags.tag_map], [target.tags.parts])
        if unit.tags is not None:
            tags = unit.tags
            met += walk_tags(
                [tags.source_tag_map, tags.target_tag_map], [tags.source_parts, tags.target_parts]
            )
    return met


def walk_tags(maps, part_lists):
    met = []
    for tag_map in maps:
        for key, tie in tag_map.items():
            _ = key, tie.id, tie.type, tie.position, tie.order, tie.original_text
            met.append(tie)
    for parts in part_lists:
        for part in parts:
            met.append(part)
    return met


def plain(record, targets):
    """Whether a record held only plain values once walked: no container, no changeable
    record (reading a unit's targets hands out a container)."""
    if isinstance(record, Data):
        return record.tags is None and not targets
    if isinstance(record, TargetData):
        return record.tags is None
    return not isinstance(record, (Tags, TargetTags))


@pytest.mark.parametrize("road", list(IMPORTS))
def test_the_imported_units_are_untracked(road, collector_off):
    units = list(IMPORTS[road]().data.values())
    assert units and not any(gc.is_tracked(unit) for unit in units)


@pytest.mark.parametrize(
    ("road", "targets"),
    [("po in one call", False), ("tmx in one call", True), ("xliff with codes", True)],
)
def test_a_full_walk_leaves_the_records_of_plain_values_out(road, targets, collector_off):
    document = IMPORTS[road]()
    met = walk(document.data, targets)
    listed = {id(item) for item in gc.get_objects()}
    seen = [(record, gc.is_tracked(record), id(record) in listed) for record in met]
    plain_records = [(record, *tracked) for record, *tracked in seen if plain(record, targets)]
    assert any(isinstance(record, TieData) for record, _, _ in plain_records)
    assert len(plain_records) > len(document.data) // 2
    assert [record for record, tracked, in_list in plain_records if tracked or in_list] == []


def test_objects_a_program_froze_stay_frozen(collector_off):
    kept = [[]]
    gc.freeze()
    try:
        frozen = gc.get_freeze_count()
        document = import_po(str(DATA / "projection_cases.po"), progress=False)
        walk(document.data, True)
        # Frozen objects may die meanwhile, but none was unfrozen and none frozen anew.
        assert 0 < gc.get_freeze_count() <= frozen
        assert not any(kept[0] is item for item in gc.get_objects())
    finally:
        gc.unfreeze()


# A service importing a small file per request, each request leaving cyclic garbage behind
# (about 20 KB), never calling gc.collect() itself: its memory stays flat.
SERVICE = textwrap.dedent(
    """
    import resource, sys
    from pavix.importers import import_po

    def rss_kb():
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * resource.getpagesize() // 1024

    class Node:
        def __init__(self):
            self.me = self
            self.payload = bytearray(20_000)

    # The peaks of the first third and of the rest, not two single samples: between two
    # collections the garbage alone makes the resident size rise and fall by some 10 MB.
    path, requests = sys.argv[1], int(sys.argv[2])
    settled = final = 0
    for request in range(requests):
        assert import_po(path, progress=False).data
        Node()
        if request <= requests // 3:
            settled = max(settled, rss_kb())
        else:
            final = max(final, rss_kb())
    print(settled, final)
    """
)


@pytest.mark.skipif(
    # The address sanitizer's quarantine holds freed memory for a while.
    os.environ.get("PAVIX_SANITIZE") == "1",
    reason="resident memory is not comparable under ASan",
)
def test_a_program_importing_again_and_again_keeps_collecting_its_garbage():
    result = subprocess.run(
        [sys.executable, "-c", SERVICE, str(DATA / "projection_cases.po"), "3000"],
        capture_output=True,
        text=True,
        check=True,
    )
    settled, final = map(int, result.stdout.split())
    # Two thirds of the requests leave 40 MB of garbage uncollected when the collector is
    # held off; collected, the growth is allocator noise.
    assert final - settled < 8_000, result.stdout


def ties_with_attributes(document):
    for unit in document.data.values():
        if unit.tags is not None:
            for tie in unit.tags.source_tag_map.values():
                if tie.attributes:
                    yield tie


def test_the_attribute_dicts_ties_share_are_never_handed_out():
    # Ties of equal attributes share one dict of the process until a caller reads it.
    document = import_po(str(DATA / "projection_cases.po"), progress=False)
    twin = import_po(str(DATA / "projection_cases.po"), progress=False)
    expected = [dict(tie.attributes) for tie in ties_with_attributes(twin)]
    untouched = [
        tie
        for unit in document.data.values()
        if unit.tags is not None
        for tie in unit.tags.source_tag_map.values()
    ]
    assert expected and untouched
    for tie in untouched:
        for held in gc.get_referents(tie):
            assert not isinstance(held, dict)
    for tie in untouched:
        tie.attributes["changed"] = "yes"
    again = import_po(str(DATA / "projection_cases.po"), progress=False)
    assert [dict(tie.attributes) for tie in ties_with_attributes(again)] == expected


class Marker:
    """Found among the collector's objects for as long as the cycle holding it lives."""


def through_a_tie(unit):
    tie = next(iter(unit.tags.source_tag_map.values()))
    tie.attributes["owner"] = unit
    return tie.attributes


def through_targets(unit):
    target = TargetData(comments=[unit])
    unit.targets["de"] = target
    return target.comments


# Each makes a cycle through the unit by one road and returns a container on the cycle.
CYCLES = {
    "comments": lambda unit: (unit.comments.append(unit), unit.comments)[1],
    "plural": lambda unit: (unit.plural.extensions.update(owner=unit), unit.plural.extensions)[1],
    "part list": lambda unit: (unit.tags.source_parts.append(unit), unit.tags.source_parts)[1],
    "tie": through_a_tie,
    "meta": lambda unit: (unit.meta.extensions.update(owner=unit), unit.meta.extensions)[1],
    "targets": through_targets,
}


def markers():
    return [item for item in gc.get_objects() if isinstance(item, Marker)]


@pytest.mark.parametrize("cycle", list(CYCLES))
def test_a_cycle_made_through_what_a_unit_holds_is_collected(cycle):
    units = import_po(str(DATA / "projection_cases.po"), progress=False).data
    unit = next(unit for unit in units.values() if unit.tags and unit.plural)
    del units
    container = CYCLES[cycle](unit)
    if isinstance(container, list):
        container.append(Marker())
    else:
        container["marker"] = Marker()
    assert len(markers()) == 1
    del unit, container
    gc.collect()
    assert markers() == []
