"""pavix leaves the interpreter's cycle collector as the caller set it: no public call
switches it off, changes its thresholds or freezes objects, and collections run during an
import as they run anywhere else in the caller's program."""

import asyncio
import gc
import sys
from pathlib import Path

import pytest

from pavix.exporters import export_po, export_tmx, export_xliff
from pavix.importers import (
    import_csv,
    import_html,
    import_json_i18n,
    import_po,
    import_po_async,
    import_tmx,
    import_xliff,
    stream_po,
    stream_xliff,
)

DATA = Path(__file__).resolve().parent / "data"
PO = DATA / "projection_cases.po"
TMX = DATA / "standard_attributes.tmx"
XLIFF = DATA / "standard_attributes.xlf"
IMPORTS = {
    "po": (import_po, PO),
    "tmx": (import_tmx, TMX),
    "xliff": (import_xliff, XLIFF),
    "xliff plural group": (import_xliff, DATA / "plural_group.xlf"),
}


def drain_async(path):
    async def drain():
        return [pair async for pair in import_po_async(str(path))]

    return asyncio.run(drain())


def written(tmp_path, exporter, name):
    exporter(import_tmx(str(TMX), progress=False), str(tmp_path / name))


def sheet(tmp_path):
    path = tmp_path / "units.csv"
    path.write_text("source,target\nOpen,Ouvrir\nClose %s,Fermer %s\n", encoding="utf-8")
    return import_csv(str(path), "en", "fr", progress=False)


def json_i18n(tmp_path):
    path = tmp_path / "en.json"
    path.write_text('{"menu": {"open": "Open", "close": "Close {name}"}}', encoding="utf-8")
    return import_json_i18n(str(path), "en", progress=False)


PUBLIC_CALLS = {
    "import_po under a bar": lambda tmp_path: import_po(str(PO)),
    "import_po in one call": lambda tmp_path: import_po(str(PO), progress=False),
    "import_tmx": lambda tmp_path: import_tmx(str(TMX), progress=False),
    "import_xliff": lambda tmp_path: import_xliff(str(XLIFF)),
    "import_html": lambda tmp_path: import_html(str(DATA / "two_paragraphs.html")),
    "import_csv": sheet,
    "import_json_i18n": json_i18n,
    "stream_po": lambda tmp_path: list(stream_po(str(PO)).items),
    "stream_xliff": lambda tmp_path: list(stream_xliff(str(XLIFF)).items),
    "import_po_async": lambda tmp_path: drain_async(PO),
    "export_po": lambda tmp_path: written(tmp_path, export_po, "out.po"),
    "export_tmx": lambda tmp_path: written(tmp_path, export_tmx, "out.tmx"),
    "export_xliff": lambda tmp_path: written(tmp_path, export_xliff, "out.xlf"),
}


def collector_state():
    return gc.isenabled(), gc.get_threshold()


def frozen_unchanged(before: int, after: int) -> bool:
    """Whether nothing was frozen or unfrozen: a frozen object may still die meanwhile (an
    earlier test's cache entry replaced), so the count may fall, but never to none or up."""
    return after <= before and (after > 0 or before == 0)


def generation_of(item):
    for generation in range(3):
        if any(tracked is item for tracked in gc.get_objects(generation=generation)):
            return generation
    return None


@pytest.fixture(params=["enabled", "disabled", "disabled with objects frozen"])
def unusual_collector(request):
    """Runs a call with the collector as a program might set it (odd thresholds; switched
    on, or off with or without objects frozen) and checks the call leaves it so. With the
    collector off, an object just made stays in the youngest generation: nothing moved it."""
    before = collector_state()

    def run(call):
        call()  # first use: imports and caches made once per process
        if request.param != "enabled":
            gc.disable()
        if "frozen" in request.param:
            gc.freeze()
        gc.set_threshold(1234, 17, 13)
        young = [[]]
        try:
            state, frozen = collector_state(), gc.get_freeze_count()
            call()
            assert collector_state() == state
            assert frozen_unchanged(frozen, gc.get_freeze_count())
            if request.param != "enabled":
                assert generation_of(young) == 0
        finally:
            gc.enable()
            gc.set_threshold(*before[1])
            gc.unfreeze()

    yield run
    assert collector_state() == before


@pytest.mark.parametrize("call", list(PUBLIC_CALLS))
def test_no_public_call_changes_the_collector(tmp_path, unusual_collector, call):
    unusual_collector(lambda: PUBLIC_CALLS[call](tmp_path))


BROKEN = "<tmx version='1.4'><header srclang='en'/><body><tu><tuv xml:lang='en'><seg>a"


@pytest.mark.parametrize("progress", [True, False])
def test_a_failed_import_leaves_the_collector_too(tmp_path, unusual_collector, progress):
    path = tmp_path / "broken.tmx"
    path.write_text(BROKEN, encoding="utf-8")

    def fails():
        with pytest.raises(ValueError):
            import_tmx(str(path), progress=progress)

    unusual_collector(fails)


PACKAGE = str(Path(sys.modules["pavix"].__file__).parent)


def inside_the_import():
    """Whether a pavix function runs below the collector's callback."""
    frame = sys._getframe(2)
    while frame is not None:
        if frame.f_code.co_filename.startswith(PACKAGE):
            return True
        frame = frame.f_back
    return False


@pytest.fixture
def collections():
    """For each automatic collection, whether it started inside a pavix call; a threshold of
    one makes any allocation of a tracked object start one."""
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
def test_the_collector_runs_while_a_file_is_imported(collections, name, progress):
    importer, path = IMPORTS[name]
    document = importer(str(path), progress=progress)
    assert document.data and any(collections)


@pytest.mark.parametrize("name", list(IMPORTS))
def test_the_imported_units_are_left_out_of_the_collector(name):
    # Out of the collector, no collection after the import walks the document's units.
    importer, path = IMPORTS[name]
    units = list(importer(str(path)).data.values())
    tracked = {id(item) for item in gc.get_objects()}
    assert units and not any(id(unit) in tracked or gc.is_tracked(unit) for unit in units)
