"""A unit that handed a container to a caller joins the cycle collector; once the caller has
moved on (a few dozen other records read since) and nothing in what the unit holds can take
part in a cycle, the unit and its containers leave it again, so that a walk reading every
inline code leaves the caller's collections as cheap as before it. Whatever a caller stores
or makes through what a unit holds is still collected."""

import copy
import gc
import weakref

import pytest
from caller_objects import Grabbing, Node, grabbed
from small_tmx import write_tmx

from pavix.data.structure import Data
from pavix.importers import import_po, import_tmx

# Records that handed out a container lately stay in the collector until this many other
# records have done so.
RECENT = 32


def po_units(tmp_path, count):
    path = tmp_path / f"units-{count}.po"
    path.write_text(
        "".join(
            f'msgid "Open %s in <b>{n}</b>"\nmsgstr "%s in <b>{n}</b>"\n\n' for n in range(count)
        )
    )
    return import_po(str(path), progress=False).data


def tmx_units(tmp_path, count):
    path = tmp_path / f"units-{count}.tmx"
    units = "".join(
        f'<tu tuid="u{n}"><tuv xml:lang="en"><seg>Open <ph x="1">&lt;b&gt;</ph>{n}</seg></tuv>'
        f'<tuv xml:lang="de"><seg>Öffne <ph x="1">&lt;b&gt;</ph>{n}</seg></tuv></tu>'
        for n in range(count)
    )
    write_tmx(path, units)
    return import_tmx(str(path), progress=False).data


def read_every_tag(unit):
    """What a caller's own writer reads of a unit: its texts, its targets and every inline code."""
    _ = unit.source, unit.target
    for target in unit.targets.values():
        _ = target.text
        if target.tags is not None:
            for tie in target.tags.tag_map.values():
                _ = tie.id, tie.type
            _ = list(target.tags.parts)
    if unit.tags is not None:
        for tag_map in (unit.tags.source_tag_map, unit.tags.target_tag_map):
            for tie in tag_map.values():
                _ = tie.id, tie.type, tie.attributes
        _ = list(unit.tags.source_parts), list(unit.tags.target_parts)


def containers_held(record):
    """Where the containers `record` holds live. Reaching them (gc.get_referents, a getter)
    gives the record back to the collector, so a test keeps their addresses only."""
    return [id(held) for held in gc.get_referents(record) if isinstance(held, (list, dict))]


def test_a_read_unit_leaves_the_collector_once_enough_others_were_read(tmp_path, collector_off):
    units = list(po_units(tmp_path, RECENT * 2).values())
    for unit in units[:RECENT]:
        _ = unit.extensions  # made on its first read
    first_containers = [held for unit in units[:RECENT] for held in containers_held(unit)]
    for unit in units:
        _ = unit.comments
    assert [gc.is_tracked(unit) for unit in units] == [False] * RECENT + [True] * RECENT
    tracked = {id(held) for held in gc.get_objects()}
    assert first_containers and not tracked.intersection(first_containers)


@pytest.mark.parametrize("read", [po_units, tmx_units])
def test_a_walk_reading_every_tag_leaves_only_the_last_units_tracked(read, tmp_path, collector_off):
    units = list(read(tmp_path, 200).values())
    for unit in units:
        read_every_tag(unit)
    tracked = [n for n, unit in enumerate(units) if gc.is_tracked(unit)]
    # Each unit hands out several records' containers: only the last few units are waiting.
    assert tracked and tracked[0] >= len(units) - RECENT


@pytest.mark.parametrize("read", [po_units, tmx_units])
def test_what_a_walk_leaves_tracked_does_not_grow_with_the_document(read, tmp_path, collector_off):
    def tracked_after_walk(count):
        units = read(tmp_path, count)
        for unit in units.values():
            read_every_tag(unit)
        return len(gc.get_objects())

    tracked_after_walk(50)  # what the first call imports and caches
    small, large = tracked_after_walk(100), tracked_after_walk(1100)
    # A thousand more units walked, each with a tag map, ties and part lists.
    assert large - small < 100


@pytest.mark.parametrize(
    ("holding", "stays_tracked"),
    [
        ("a hundred texts", False),
        ("five thousand texts", True),
        ("units two deep", False),
        ("units six deep", True),
    ],
)
def test_a_look_goes_only_so_far(holding, stays_tracked, tmp_path, collector_off):
    units = list(po_units(tmp_path, RECENT + 1).values())
    first = units[0]
    if holding.endswith("texts"):
        first.comments.extend(
            str(n) for n in range(100 if holding.startswith("a hundred") else 5000)
        )
    else:
        nested = Data(source="innermost")
        for _ in range(2 if "two" in holding else 6):
            nested = Data(source="outer", comments=[nested])
        first.comments.append(nested)
        del nested
    for unit in units[1:]:
        _ = unit.comments
    assert gc.is_tracked(first) is stays_tracked


def node_holding_the_unit(unit, read_others):
    node = Node()
    node.owner = unit
    unit.extensions["node"] = node
    read_others()
    return node


def node_holding_its_list(unit, read_others):
    node = Node()
    node.box = unit.tags.source_parts
    unit.tags.source_parts.append(node)
    read_others()
    return node


def list_holding_itself(unit, read_others):
    unit.extensions["inner"] = ["plain"]
    read_others()
    inner = unit.extensions["inner"]
    node = Node()
    inner += [inner, node]
    return node


def tie_attributes_holding_the_unit(unit, read_others):
    node = Node()
    tie = next(iter(unit.tags.source_tag_map.values()))
    tie.attributes["node"] = node
    node.owner = unit
    read_others()
    return node


def list_grabbed_by_a_comparison(unit, read_others):
    twin = copy.deepcopy(unit)
    twin.comments = Grabbing()
    read_others()
    assert not gc.is_tracked(unit)
    _ = unit == twin
    container = grabbed.pop()
    node = Node()
    node.owner = unit
    container.append(node)
    return node


CYCLES = {
    "a node holding the unit": node_holding_the_unit,
    "a node holding its part list": node_holding_its_list,
    "a list stored, made to hold itself later": list_holding_itself,
    "a tie's attributes holding the unit": tie_attributes_holding_the_unit,
    "a list handed out by a comparison": list_grabbed_by_a_comparison,
}


@pytest.mark.parametrize("cycle", list(CYCLES))
def test_a_cycle_made_through_a_unit_is_collected_after_it_left(cycle, tmp_path):
    units = list(po_units(tmp_path, RECENT * 2).values())
    unit = units.pop(0)

    def read_others():
        for other in units:
            _ = other.comments

    node = weakref.ref(CYCLES[cycle](unit, read_others))
    read_others()
    assert node() is not None
    del unit
    gc.collect()
    assert node() is None
