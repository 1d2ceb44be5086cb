"""The eager imports run with the cycle collector paused from start to end, and leave it as
they found it, whether the import succeeds or fails."""

import gc
import sys
from pathlib import Path

import pytest

from pavix.importers import import_po, import_tmx, import_xliff

DATA = Path(__file__).resolve().parent / "data"
IMPORTS = {
    "po": (import_po, DATA / "projection_cases.po"),
    "tmx": (import_tmx, DATA / "standard_attributes.tmx"),
    "xliff": (import_xliff, DATA / "standard_attributes.xlf"),
    "xliff plural group": (import_xliff, DATA / "plural_group.xlf"),
}


PACKAGE = str(Path(sys.modules["pavix"].__file__).parent)


def inside_the_import():
    """The pavix function running below the collector's callback, if any (the wrapper that
    pauses the collector allocates its arguments before it can pause)."""
    frame = sys._getframe(2)
    while frame is not None:
        code = frame.f_code
        if code.co_filename.startswith(PACKAGE) and code.co_name != "paused":
            return code.co_name
        frame = frame.f_back
    return None


@pytest.fixture
def collections():
    """The pavix functions during which an automatic collection started; a threshold of one
    makes any unpaused allocation of a tracked object start one."""
    started = []

    def record(phase, info):
        if phase == "start":
            started.append(inside_the_import())

    thresholds = gc.get_threshold()
    was_enabled = gc.isenabled()
    gc.enable()
    gc.collect()
    gc.callbacks.append(record)
    gc.set_threshold(1, 1, 1)
    try:
        yield started
    finally:
        gc.set_threshold(*thresholds)
        gc.callbacks.remove(record)
        if not was_enabled:
            gc.disable()


@pytest.mark.parametrize("progress", [True, False])
@pytest.mark.parametrize("name", list(IMPORTS))
def test_no_collection_runs_while_a_file_is_imported(collections, name, progress):
    importer, path = IMPORTS[name]
    document = importer(str(path), progress=progress)
    assert [name for name in collections if name is not None] == []
    assert document.data and gc.isenabled()
    gc.collect()  # the callback still counts: the check above could not pass by accident
    assert collections


BROKEN = "<tmx version='1.4'><header srclang='en'/><body><tu><tuv xml:lang='en'><seg>a"


@pytest.mark.parametrize("enabled_before", [True, False])
@pytest.mark.parametrize("breaks", [False, True])
def test_the_collector_is_left_as_the_caller_set_it(tmp_path, enabled_before, breaks):
    path = tmp_path / "memory.tmx"
    text = BROKEN if breaks else (DATA / "standard_attributes.tmx").read_text(encoding="utf-8")
    path.write_text(text, encoding="utf-8")
    if not enabled_before:
        gc.disable()
    try:
        for progress in (True, False):
            if breaks:
                with pytest.raises(ValueError):
                    import_tmx(str(path), progress=progress)
            else:
                assert import_tmx(str(path), progress=progress).data
            assert gc.isenabled() is enabled_before
    finally:
        gc.enable()


def young_objects():
    return {id(obj) for obj in gc.get_objects(generation=0)}


@pytest.mark.parametrize("name", list(IMPORTS))
def test_the_imported_units_leave_the_young_generation(name):
    # Left young, every unit would be walked by the first collection after the import.
    importer, path = IMPORTS[name]
    gc.collect()
    document = importer(str(path))
    young = young_objects()
    units = list(document.data.values())
    assert units and not any(id(unit) in young for unit in units)
    assert id(document) not in young
