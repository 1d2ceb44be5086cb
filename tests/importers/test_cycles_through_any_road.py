"""A record that a walk moved past leaves the cycle collector with what it holds. Whatever road
a caller then takes to one of its containers (a getter, a plain field, a record nested in a
list or dict, gc.get_referents, or a comparison that hands it to the caller's __eq__), a cycle
the caller makes through it is collected once the caller lets go, and one the caller still
holds stays intact."""

import copy
import gc
import weakref

import pytest
from caller_objects import Grabber, Grabbing, GrabbingDict, Node, grabbed
from small_tmx import write_tmx

from pavix.data.structure import Comment, Origin, StreamingStructure, Tags
from pavix.database import TagFetchRow, UnitFetchRow, UnitWithChildren
from pavix.importers import import_tmx
from pavix.tabular import ResolvedTabularLayout

# How many other units a walk reads before the record is looked at again: twice the records
# that wait in the ring.
OTHERS = 64


class World:
    """Reads catalogues, and walks the units of another one to move past a record."""

    def __init__(self, tmp_path):
        self.tmp_path = tmp_path
        self.others = list(self.document(OTHERS).data.values())

    def document(self, count=3):
        path = self.tmp_path / f"units-{count}.tmx"
        units = "".join(
            f'<tu tuid="u{n}"><prop type="x-kind">k</prop><note>check {n}</note>'
            f'<tuv xml:lang="en"><seg>Open <ph x="1" type="bold">&lt;b&gt;</ph>{n}</seg></tuv>'
            f'<tuv xml:lang="de"><seg>Öffne <ph x="1" type="bold">&lt;b&gt;</ph>{n}</seg></tuv>'
            "</tu>"
            for n in range(count)
        )
        write_tmx(path, units)
        return import_tmx(str(path), progress=False)

    def unit(self, read=lambda unit: unit.comments):
        """A unit of a catalogue nobody else holds, after `read` handed something of it out."""
        unit = next(iter(self.document().data.values()))
        read(unit)
        return unit

    def move_past(self, record, stays=False):
        """Reads the other units; `record` leaves the collector unless it `stays` (it holds a
        container inside a container, which the look never lets out)."""
        for other in self.others:
            _ = other.comments
        assert gc.is_tracked(record) is stays


def held(record, kind):
    """What `record` holds of type `kind`, as gc.get_referents hands it out."""
    return next(value for value in gc.get_referents(record) if type(value) is kind)


def first(container):
    return next(iter(container.values())) if isinstance(container, dict) else container[0]


def the_unit(world, road, read=lambda unit: unit.comments):
    unit = world.unit(read)
    world.move_past(unit)
    return unit, road(unit)


def fetched_unit(world, road):
    tag = TagFetchRow("u1", "en", "1", "ph", 0, 0, "", "", "", "", {"x": "1"}, True)
    unit = UnitFetchRow(
        "u1", "k", "Open", None, "en", "de", "new", "", "", 0, "", None, "", {"kind": "k"}
    )
    row = UnitWithChildren(unit, [tag], [], [])
    del unit, tag
    row.unit.id  # noqa: B018 (handed out, and let go at once)
    world.move_past(row)
    return row, road(row)


def the_document(world, road):
    document = world.document()
    # A collection untracks the tuples of texts the import made, as a program's next one does.
    gc.collect()
    document.extensions  # noqa: B018
    world.move_past(document)
    return document, road(document)


def streaming_document(world, road):
    document = StreamingStructure("en", "de", ["a", "b"])
    document.extensions  # noqa: B018
    world.move_past(document)
    return document, road(document)


def frozen_record_in_extensions(world, road):
    """A frozen record holding dicts, stored in a unit's extensions before the unit left."""

    def store(unit):
        unit.extensions["layout"] = ResolvedTabularLayout(
            True, False, 0, {"de": 1}, -1, -1, -1, {}, "en", "de", (), None, None, ()
        )

    unit = world.unit(store)
    world.move_past(unit)
    return unit, road(unit.extensions["layout"])


def compared_with_a_twin(world, change):
    """The unit and what its twin's changed value grabbed when the two were compared."""
    unit = world.unit(lambda unit: (unit.tags, unit.meta))
    twin = copy.deepcopy(unit)
    change(twin)
    world.move_past(unit)
    _ = unit == twin
    return unit, grabbed.pop()


def list_set_before(world, road):
    """A list the caller set as the unit's comments before the unit left the collector."""
    unit = world.unit(lambda unit: (setattr(unit, "comments", ["plain"]), unit.extensions))
    world.move_past(unit)
    return unit, road(unit)


def list_stored_in_extensions(world, road):
    """A list the caller stored in the unit's extensions before the walk moved past it."""
    unit = world.unit(lambda unit: unit.extensions.update(mine=["plain"]))
    world.move_past(unit, stays=True)
    return unit, road(unit)


def back_references_to_the_document(world):
    """Every unit of a catalogue read and walked before another one points at an object
    holding the catalogue."""
    document = world.document()
    gc.collect()
    document.extensions  # noqa: B018
    for unit in document.data.values():
        unit.tags  # noqa: B018
    del unit
    world.move_past(document)
    holder = Node()
    holder.document = document
    for unit in document.data.values():
        unit.extensions["owner"] = holder
    return holder, unit.comments


ROADS = {
    "a unit's extensions": lambda w: the_unit(w, lambda u: u.extensions),
    "a unit's comments": lambda w: the_unit(w, lambda u: u.comments),
    "a unit's targets": lambda w: the_unit(w, lambda u: u.targets),
    "a target's extensions": lambda w: the_unit(w, lambda u: first(u.targets).extensions),
    "a target's comments": lambda w: the_unit(w, lambda u: first(u.targets).comments),
    "a comment's extensions": lambda w: the_unit(w, lambda u: u.comments[0].extensions),
    "a comment's origin's extensions": lambda w: the_unit(
        w,
        lambda u: u.comments[0].origin.extensions,
        read=lambda u: setattr(u.comments[0], "origin", Origin("editor")),
    ),
    "a unit's meta's extensions": lambda w: the_unit(w, lambda u: u.meta.extensions),
    "a unit's part list": lambda w: the_unit(w, lambda u: u.tags.source_parts),
    "a unit's tag map": lambda w: the_unit(w, lambda u: u.tags.source_tag_map),
    "a tie's attributes": lambda w: the_unit(w, lambda u: first(u.tags.source_tag_map).attributes),
    "a unit's comments, through gc.get_referents": lambda w: the_unit(w, lambda u: held(u, list)),
    "a unit's targets, through gc.get_referents": lambda w: the_unit(w, lambda u: held(u, dict)),
    "a target's extensions, through gc.get_referents": lambda w: the_unit(
        w, lambda u: first(held(u, dict)).extensions
    ),
    "a part list, through gc.get_referents of the tags": lambda w: the_unit(
        w, lambda u: held(held(u, Tags), list), read=lambda u: u.tags
    ),
    "a comment's extensions, through gc.get_referents": lambda w: the_unit(
        w,
        lambda u: held(held(held(u, list), Comment), dict),
        read=lambda u: u.comments[0].extensions,
    ),
    "a frozen record's dict": lambda w: frozen_record_in_extensions(w, lambda r: r.target_columns),
    "a frozen record's dict, through gc.get_referents": lambda w: frozen_record_in_extensions(
        w, lambda r: held(r, dict)
    ),
    "a document's units": lambda w: the_document(w, lambda d: d.data),
    "a document's extensions": lambda w: the_document(w, lambda d: d.extensions),
    "a document's units, through gc.get_referents": lambda w: the_document(
        w, lambda d: held(d, dict)
    ),
    "a streaming document's items": lambda w: streaming_document(w, lambda d: d.items),
    "a fetched unit's tags": lambda w: fetched_unit(w, lambda r: r.tags),
    "a fetched unit's parts": lambda w: fetched_unit(w, lambda r: r.parts),
    "a fetched unit's extensions": lambda w: fetched_unit(w, lambda r: r.unit.extensions),
    "a fetched tag's attributes": lambda w: fetched_unit(w, lambda r: r.tags[0].attributes),
    "a fetched unit's tags, through gc.get_referents": lambda w: fetched_unit(
        w, lambda r: held(r, list)
    ),
    "a unit's comments, compared with a list of the caller's": lambda w: compared_with_a_twin(
        w, lambda twin: setattr(twin, "comments", Grabbing())
    ),
    "a comment's extensions, compared with a dict of the caller's": lambda w: compared_with_a_twin(
        w, lambda twin: setattr(twin.comments[0], "extensions", GrabbingDict())
    ),
    "a target, compared with a value of the caller's": lambda w: (
        lambda unit, target: (unit, target.extensions)
    )(*compared_with_a_twin(w, lambda twin: twin.targets.update(de=Grabber()))),
    "a list set as comments, read again": lambda w: list_set_before(w, lambda u: u.comments),
    "a list set as comments, through gc.get_referents": lambda w: list_set_before(
        w, lambda u: held(u, list)
    ),
    "a list stored in extensions, read again": lambda w: list_stored_in_extensions(
        w, lambda u: u.extensions["mine"]
    ),
    "a list stored in extensions, through gc.get_referents": lambda w: list_stored_in_extensions(
        w, lambda u: held([d for d in gc.get_referents(u) if type(d) is dict][-1], list)
    ),
    "every unit's extensions, holding what holds the document": back_references_to_the_document,
}


def put(container, node):
    if isinstance(container, dict):
        container["node"] = node
    else:
        container.append(node)


@pytest.mark.parametrize("road", list(ROADS))
@pytest.mark.parametrize("kept", [False, True], ids=["let go", "kept"])
def test_a_cycle_through_a_container_of_a_record_that_left_the_collector(road, kept, tmp_path):
    world = World(tmp_path)
    owner, container = ROADS[road](world)
    node = Node()
    node.owner = owner
    put(container, node)
    node = weakref.ref(node)
    del container
    if not kept:
        del owner
    gc.collect()
    if kept:
        assert node() is not None and node().owner is owner
    else:
        assert node() is None
