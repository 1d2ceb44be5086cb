"""An eager import hands its units over as old objects or as objects the collector does not
track at all (units whose fields hold only texts, numbers and enumeration members): the
caller's next allocations do not walk the whole document as a young generation. Objects a
program froze stay frozen."""

import gc
from pathlib import Path

import pytest

from pavix.importers import import_html, import_po, import_tmx

DATA = Path(__file__).resolve().parent / "data"

IMPORTS = {
    "po under a bar": lambda: import_po(str(DATA / "projection_cases.po")),
    "po in one call": lambda: import_po(str(DATA / "projection_cases.po"), progress=False),
    "tmx in one call": lambda: import_tmx(str(DATA / "standard_attributes.tmx"), progress=False),
    "html page": lambda: import_html(str(DATA / "two_paragraphs.html")),
}


def generation_of(objects):
    """The collector generation each object is in (None: untracked or frozen)."""
    where = {}
    for generation in range(3):
        for tracked in gc.get_objects(generation=generation):
            where[id(tracked)] = generation
    return [where.get(id(item)) for item in objects]


@pytest.fixture
def collector_off():
    # With the collector off nothing moves the units on its own, whatever runs meanwhile.
    was_enabled = gc.isenabled()
    gc.disable()
    yield
    if was_enabled:
        gc.enable()


@pytest.mark.parametrize("road", list(IMPORTS))
def test_the_imported_units_are_untracked_or_in_the_oldest_generation(road, collector_off):
    units = list(IMPORTS[road]().data.values())
    # Nothing is frozen here: None is an untracked unit.
    assert units and set(generation_of(units)) <= {None, 2}


def test_objects_a_program_froze_stay_frozen(collector_off):
    kept = [[]]
    gc.freeze()
    try:
        units = list(import_po(str(DATA / "projection_cases.po"), progress=False).data.values())
        tracked = [unit for unit in units if gc.is_tracked(unit)]
        assert generation_of(kept) == [None]
        assert tracked and set(generation_of(tracked)) == {0}
    finally:
        gc.unfreeze()
    assert generation_of(kept) == [2]
