"""A catalogue streamed, not read whole, written as TMX or XLIFF: the writer that keeps its PO
data takes it as it takes the whole document, so both give the same bytes."""

import asyncio
import threading

import pytest

from pavix.data.structure import Data, StreamingStructure
from pavix.exporters import export_tmx, export_tmx_async, export_xliff, export_xliff_async
from pavix.importers import import_po, stream_po

WRITERS = {"tmx": export_tmx, "xlf": export_xliff}
ASYNC_WRITERS = {"tmx": export_tmx_async, "xlf": export_xliff_async}


def catalogues(corpus_root):
    peers = sorted((corpus_root / "peers" / "po").glob("*/*.po"))
    return sorted((corpus_root / "po").glob("*.po")) + peers[::10]


def readable(path):
    try:
        import_po(str(path))
    except (ValueError, OSError):
        return False  # what the reader refuses is its own tests' business
    return True


def rewrapped(document):
    """The stream as a caller passing its units on would hand it over: a plain iterator."""
    return StreamingStructure(
        items=(item for item in document.items),
        source_locale=document.source_locale,
        target_locale=document.target_locale,
        target_locales=document.target_locales,
        export_origin=document.export_origin,
        extensions=dict(document.extensions),
    )


@pytest.mark.parametrize("suffix", sorted(WRITERS))
def test_a_streamed_catalogue_is_written_as_the_whole_one_is(tmp_path, corpus, suffix):
    write = WRITERS[suffix]
    sources = [path for path in catalogues(corpus) if readable(path)]
    assert len(sources) > 20
    for number, source in enumerate(sources):
        folders = [tmp_path / str(number) / road for road in ("whole", "stream", "passed")]
        # A catalogue naming no language is given one: TMX needs it for the translations.
        locale = None if import_po(str(source)).target_locale else "xx"
        write(import_po(str(source), target_locale=locale), folders[0] / f"out.{suffix}")
        write(stream_po(str(source), target_locale=locale), folders[1] / f"out.{suffix}")
        stream = stream_po(str(source), target_locale=locale)
        write(rewrapped(stream), folders[2] / f"out.{suffix}")
        # The XLIFF file element names the file written: its folder is left out.
        written = [
            (folder / f"out.{suffix}").read_bytes().replace(bytes(folder), b"FOLDER")
            for folder in folders
        ]
        assert b"pavix-gettext" in written[0] or b"x-po-" in written[0], source
        assert written[1:] == [written[0]] * 2, source


@pytest.mark.parametrize("budget", [0, 20_000], ids=["on-disk", "moved-part-way"])
@pytest.mark.parametrize("suffix", sorted(WRITERS))
def test_where_the_spooled_entries_wait_changes_nothing(tmp_path, corpus, suffix, budget):
    """Entries are held in memory up to a budget, then move into the spool database."""
    import functools

    from pavix import _nativeformat

    write = WRITERS[suffix]
    sources = sorted((corpus / "po").glob("*.po"))
    for number, source in enumerate(sources):
        folder = tmp_path / str(number)
        write(stream_po(str(source)), folder / "memory" / f"out.{suffix}")
    native = _nativeformat.export_po_interchange_stream
    with pytest.MonkeyPatch.context() as patch:
        spooled = functools.partial(native, spool_memory_budget=budget)
        patch.setattr(_nativeformat, "export_po_interchange_stream", spooled)
        for number, source in enumerate(sources):
            folder = tmp_path / str(number)
            write(stream_po(str(source)), folder / "spool" / f"out.{suffix}")
    for number, source in enumerate(sources):
        written = [
            (tmp_path / str(number) / road / f"out.{suffix}")
            .read_bytes()
            .replace(bytes(tmp_path / str(number) / road), b"F")
            for road in ("memory", "spool")
        ]
        assert written[1] == written[0], source


@pytest.mark.parametrize("suffix", sorted(WRITERS))
def test_placeholders_left_as_tokens_on_both_roads(tmp_path, corpus, suffix):
    write = WRITERS[suffix]
    for number, source in enumerate(sorted((corpus / "po").glob("*.po"))):
        written = []
        for road, document in (
            ("whole", import_po(str(source))),
            ("stream", stream_po(str(source))),
        ):
            folder = tmp_path / str(number) / road
            write(document, folder / f"out.{suffix}", resolve_placeholders=False)
            written.append((folder / f"out.{suffix}").read_bytes().replace(bytes(folder), b"F"))
        assert b"{PAVIX_P1}" in written[0], source
        assert written[1] == written[0], source


@pytest.mark.parametrize("suffix", sorted(WRITERS))
def test_a_cancelled_stream_stops_at_the_next_unit_and_writes_nothing(tmp_path, suffix):
    target = tmp_path / f"out.{suffix}"
    target.write_bytes(b"old")
    reached = threading.Event()
    release = threading.Event()
    drawn_after_cancel = []

    def pairs():
        yield "a", Data("1", target="eins", extensions={"po_msgid": "1"})
        yield "b", Data("2", target="zwei", extensions={"po_msgid": "2"})
        reached.set()
        release.wait(30)
        for number in range(10_000):
            drawn_after_cancel.append(number)
            yield f"late{number}", Data("3", extensions={"po_msgid": f"3.{number}"})

    document = StreamingStructure(
        items=pairs(),
        source_locale="en",
        target_locale="de",
        extensions={"input_format": "po", "po_import_mode": "gettext"},
    )

    async def run():
        task = asyncio.ensure_future(ASYNC_WRITERS[suffix](document, target))
        await asyncio.get_running_loop().run_in_executor(None, reached.wait, 30)
        task.cancel()
        await asyncio.sleep(0)  # the task sets the worker's event on its next step
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(run())
    assert target.read_bytes() == b"old"
    assert [p.name for p in tmp_path.iterdir()] == [target.name]
    assert len(drawn_after_cancel) == 1  # stopped at the first unit it took after the cancel
