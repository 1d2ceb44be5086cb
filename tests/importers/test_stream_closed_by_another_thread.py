"""A stream's units closed by another thread while the reading thread is inside the stream
(reading a batch without the interpreter lock) or between two units. A close that is refused
changes nothing: the reader gets every unit. A close that goes through ends the stream at
once: the reader gets at most the unit it had in hand, then the end or a clean error. Either
way no crash."""

import os
import threading

import pytest

from pavix import exporters, importers
from pavix.data.structure import BaseStructure, Data

UNITS = 1500  # a few native batches
FORMATS = {
    "csv": (exporters.export_csv, importers.stream_csv),
    "xlsx": (exporters.export_xlsx, importers.stream_xlsx),
    "json": (exporters.export_json_i18n, importers.stream_json_i18n),
    "po": (exporters.export_po, importers.stream_po),
    "tmx": (exporters.export_tmx, importers.stream_tmx),
    "xlf": (exporters.export_xliff, importers.stream_xliff),
}


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("streams")
    data = {f"u{n}": Data(f"source {n} {{x}}", f"Ziel {n}") for n in range(UNITS)}
    document = BaseStructure(source_locale="en", target_locale="de", data=data)
    paths = {}
    for suffix, (write, _) in FORMATS.items():
        paths[suffix] = folder / f"units.{suffix}"
        write(document, paths[suffix])
    return paths


@pytest.mark.parametrize("fmt", FORMATS)
def test_closing_a_stream_from_another_thread(files, fmt):
    stream = FORMATS[fmt][1](str(files[fmt]))
    items = stream.items
    expected = [unit_id for unit_id, _ in FORMATS[fmt][1](str(files[fmt])).items]
    started = threading.Event()
    outcome = {}
    got = []

    def closer():
        started.wait()
        os.sched_yield()  # lets the reading thread take the lock back and go on reading
        try:
            items.close()
        except (ValueError, RuntimeError) as error:
            outcome["refused"] = str(error)
        else:
            outcome["closed_after"] = len(got)

    other = threading.Thread(target=closer)
    other.start()
    error = None
    try:
        for unit_id, _ in items:
            got.append(unit_id)
            started.set()
    except (ValueError, RuntimeError) as raised:
        error = raised  # the reader may learn of a close that went through by a clean error
    finally:
        started.set()
        other.join()
    assert got == expected[: len(got)]
    if "refused" in outcome:
        assert (got, error) == (expected, None)
    else:
        # The unit the reader was being handed when the close went through may follow.
        assert len(got) <= outcome["closed_after"] + 1
