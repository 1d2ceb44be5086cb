"""Every async writer and regeneration gives back every descriptor it opened (scratch files
without a name included), whether it finishes, fails or is cancelled: before its first unit,
after a few, or after more than a batch has been written."""

import asyncio
import gc
import os
import threading

import pytest

from pavix import exporters
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.exporters import regen

UNITS = 1_500  # more than a native batch of units
CANCEL_AT = [0, 3, UNITS - 1]

WRITERS = {
    "csv": (exporters.export_csv_async, "csv"),
    "xlsx": (exporters.export_xlsx_async, "xlsx"),
    "json_i18n": (exporters.export_json_i18n_async, "json"),
    "po": (exporters.export_po_async, "po"),
    "tmx": (exporters.export_tmx_async, "tmx"),
    "xliff": (exporters.export_xliff_async, "xlf"),
    "pavix": (exporters.export_pavix_async, "pavix"),
}
# Regenerations, with the blocking writer that makes their original.
REGENERATIONS = {
    "csv": (regen.regen_csv_async, exporters.export_csv, "csv"),
    "xlsx": (regen.regen_xlsx_async, exporters.export_xlsx, "xlsx"),
    "json_i18n": (regen.regen_json_i18n_async, exporters.export_json_i18n, "json"),
    "po": (regen.regen_po_async, exporters.export_po, "po"),
    "tmx": (regen.regen_tmx_async, exporters.export_tmx, "tmx"),
    "xliff": (regen.regen_xliff_async, exporters.export_xliff, "xlf"),
}


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


def settled_descriptors():
    """The count to come back to: garbage of earlier runs (a file in a reference cycle) is
    collected first, so that nothing it held closes later; the runs are never collected."""
    gc.collect()
    return open_descriptors()


def unit(number):
    return f"u{number}", Data(f"source {number}", f"Ziel {number}")


class PausingUnits:
    """The units of a document, stopping before unit ``pause_at`` until released; with
    ``fail`` that unit raises instead."""

    def __init__(self, pause_at=None, fail=False):
        self.pause_at = pause_at
        self.fail = fail
        self.reached = threading.Event()
        self.release = threading.Event()

    def __iter__(self):
        for number in range(UNITS):
            if number == self.pause_at:
                self.reached.set()
                self.release.wait(60)
                if self.fail:
                    raise RuntimeError("the units stopped")
            yield unit(number)


def streaming(units):
    return StreamingStructure(source_locale="en", target_locale="de", items=iter(units))


async def cancelled_at(call, units):
    task = asyncio.ensure_future(call)
    await asyncio.get_running_loop().run_in_executor(None, units.reached.wait, 60)
    task.cancel()
    await asyncio.sleep(0)  # the task sets the worker's event on its next step
    units.release.set()
    with pytest.raises(asyncio.CancelledError):
        await task


async def failing(call, units):
    units.release.set()
    with pytest.raises(RuntimeError, match="the units stopped"):
        await call


def every_ending(make_call, folder):
    """Runs the call made by ``make_call(document, output)`` to its end, to a failure and to
    a cancellation at each point; the descriptor count after each."""
    counts = {}
    asyncio.run(make_call(streaming(PausingUnits()), folder / "whole"))
    counts["finished"] = open_descriptors()
    units = PausingUnits(pause_at=UNITS // 2, fail=True)
    asyncio.run(failing(make_call(streaming(units), folder / "failed"), units))
    counts["failed"] = open_descriptors()
    for point in CANCEL_AT:
        units = PausingUnits(pause_at=point)
        asyncio.run(cancelled_at(make_call(streaming(units), folder / f"cut{point}"), units))
        counts[f"cancelled at {point}"] = open_descriptors()
    return counts


@pytest.mark.parametrize("name", WRITERS)
def test_async_writer_gives_back_its_descriptors(tmp_path, name):
    write, suffix = WRITERS[name]

    def make_call(document, output):
        return write(document, output.with_suffix(f".{suffix}"))

    asyncio.run(make_call(streaming(PausingUnits()), tmp_path / "first"))  # loads what it needs
    before = settled_descriptors()
    assert every_ending(make_call, tmp_path) == dict.fromkeys(
        ["finished", "failed", *(f"cancelled at {p}" for p in CANCEL_AT)], before
    )


@pytest.mark.parametrize("name", REGENERATIONS)
def test_async_regeneration_gives_back_its_descriptors(tmp_path, name):
    regenerate, write_original, suffix = REGENERATIONS[name]
    original = tmp_path / f"original.{suffix}"
    document = BaseStructure(
        source_locale="en", target_locale="de", data=dict(unit(n) for n in range(UNITS))
    )
    write_original(document, original)

    def make_call(document, output):
        return regenerate(document, original, output.with_suffix(f".{suffix}"))

    asyncio.run(make_call(streaming(PausingUnits()), tmp_path / "first"))
    before = settled_descriptors()
    assert every_ending(make_call, tmp_path) == dict.fromkeys(
        ["finished", "failed", *(f"cancelled at {p}" for p in CANCEL_AT)], before
    )
