"""A streamed catalogue's units wait in a spool and are written out once the stream ends,
without the interpreter lock; a cancellation that comes with the last unit stops that
write-out: the task ends cancelled, with no output file and no spool left."""

import asyncio
import itertools
import os
import sys
import threading

import pytest

import pavix
from pavix.data.structure import StreamingStructure
from pavix.exporters import export_po_async, export_tmx_async, export_xliff_async

UNITS = 2_000  # several batches of the write-out


def write_catalogue(path):
    with open(path, "w", encoding="utf-8") as out:
        out.write('msgid ""\nmsgstr ""\n"Language: de\\n"\n')
        out.write('"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for number in range(UNITS):
            out.write(f'msgid "source text {number}"\nmsgstr "Zieltext {number}"\n\n')


def run_cancellation(frame):
    """The cancellation event of the export running on this worker thread: the one
    threading.Event among the locals of the frames that called the stream."""
    events = set()
    while frame is not None:
        events.update(v for v in frame.f_locals.values() if isinstance(v, threading.Event))
        frame = frame.f_back
    (event,) = events
    return event


@pytest.mark.parametrize("export", [export_xliff_async, export_tmx_async, export_po_async])
def test_cancelled_with_the_last_unit_the_write_out_stops(tmp_path, monkeypatch, export):
    source = tmp_path / "source.po"
    write_catalogue(source)
    out = tmp_path / "out"
    out.mkdir()
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setenv("TMPDIR", str(scratch))
    monkeypatch.setattr("tempfile.tempdir", None)

    async def main():
        loop = asyncio.get_running_loop()
        task = None

        def cancel_at_the_end():
            # Runs on the worker thread once every unit was taken.
            loop.call_soon_threadsafe(task.cancel)
            assert run_cancellation(sys._getframe(1)).wait(timeout=120)
            yield from ()

        document = pavix.stream.po(str(source))
        fields = {name: getattr(document, name) for name in StreamingStructure.__match_args__}
        fields["items"] = itertools.chain(document.items, cancel_at_the_end())
        task = asyncio.ensure_future(export(StreamingStructure(**fields), out / "written"))
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(main())
    assert os.listdir(out) == []
    assert os.listdir(scratch) == []
