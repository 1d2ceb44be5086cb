"""The interchange exporter: round trips, atomic replacement, modes and cancellation."""

import asyncio
import os
import stat
import threading

import pytest

from pavix._formats._shared.exporting import run_cancellable_body
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.exporters import pavix as exporter
from pavix.importers import import_pavix, import_po, import_tmx, import_xliff
from pavix.io.atomic import AsyncExportCancelled

IMPORTERS = {"po": import_po, "tmx": import_tmx, "xliff": import_xliff}


def corpus_files(corpus):
    # The corpus's own catalogues and memories; the peers folder has readers tests of its own.
    return [
        (read, path)
        for folder, read in IMPORTERS.items()
        for path in sorted((corpus / folder).glob("*.*"))
    ]


def test_every_corpus_catalogue_reads_back_equal(corpus, tmp_path):
    files = corpus_files(corpus)
    assert len(files) >= 12
    for read, path in files:
        document = read(str(path))
        target = tmp_path / f"{path.name}.pavix"
        exporter.export_pavix(document, target)
        back = import_pavix(str(target))
        assert back.data == document.data, path.name
        assert back.source_locale == document.source_locale
        assert back.target_locale == document.target_locale


def leftovers(directory):
    return sorted(p.name for p in directory.iterdir() if p.name.endswith(".tmp"))


def document(*pairs, **header):
    return BaseStructure(source_locale="en", target_locale="de", data=dict(pairs), **header)


def streamed(pairs, closed):
    def items():
        try:
            yield from pairs
        finally:
            closed.append(True)

    return StreamingStructure(source_locale="en", target_locale="de", items=items())


def test_failing_unit_leaves_the_old_target_and_no_temporary_file(tmp_path):
    target = tmp_path / "out.pavix"
    target.write_bytes(b"old contents\n")
    closed = []
    repeated = [("a", Data("one")), ("a", Data("again"))]
    with pytest.raises(Exception, match="a"):
        exporter.export_pavix(streamed(repeated, closed), target)
    assert target.read_bytes() == b"old contents\n"
    assert leftovers(tmp_path) == []
    assert closed == [True]


@pytest.mark.parametrize("bad", [("a",), ("a", Data("x"), 1), ("a", "not data")])
def test_bad_items_are_refused(tmp_path, bad):
    closed = []
    with pytest.raises(TypeError):
        exporter._export_pavix(streamed([bad], closed), tmp_path / "x.pavix", None)
    assert list(tmp_path.iterdir()) == [] and closed == [True]


def test_new_file_mode_follows_the_creation_mask(tmp_path):
    old = os.umask(0o027)
    try:
        exporter.export_pavix(document(("a", Data("x"))), tmp_path / "deep" / "new.pavix")
    finally:
        os.umask(old)
    assert stat.S_IMODE((tmp_path / "deep" / "new.pavix").stat().st_mode) == 0o640


def test_replaced_file_keeps_its_mode_and_links_are_replaced(tmp_path):
    target = tmp_path / "kept.pavix"
    target.write_text("old")
    target.chmod(0o604)
    old = os.umask(0o077)
    try:
        exporter.export_pavix(document(("a", Data("x"))), target)
        assert stat.S_IMODE(target.stat().st_mode) == 0o604  # whatever the umask
        assert import_pavix(str(target)).data == {"a": Data("x")}
        # A link is replaced by a new file, as every writer replaces one: 0666 less the umask.
        link = tmp_path / "link.pavix"
        link.symlink_to(target)
        exporter.export_pavix(document(("b", Data("y"))), link)
    finally:
        os.umask(old)
    assert not link.is_symlink() and stat.S_IMODE(link.stat().st_mode) == 0o600
    assert import_pavix(str(link)).data == {"b": Data("y")}
    assert import_pavix(str(target)).data == {"a": Data("x")}


def test_target_directory_is_refused_and_left(tmp_path):
    (tmp_path / "dir").mkdir()
    with pytest.raises(IsADirectoryError):
        exporter.export_pavix(document(), tmp_path / "dir")
    assert leftovers(tmp_path) == []


def test_resolve_placeholders_switch(tmp_path):
    from pavix import placeholders

    projected = placeholders.project_data(Data("Hello %s", "Hallo %s"))
    for flag, expected in [(True, "Hello %s"), (False, "Hello {PAVIX_P1}")]:
        target = tmp_path / f"{flag}.pavix"
        exporter.export_pavix(document(("a", projected)), target, resolve_placeholders=flag)
        written = import_pavix(str(target), runtime_placeholders=False, inline_placeholders=False)
        assert written.data["a"].source == expected


class SetEvent:
    def __init__(self, after_calls):
        self.calls = 0
        self.after = after_calls

    def is_set(self):
        self.calls += 1
        return self.calls > self.after


@pytest.mark.parametrize("after_calls", [0, 1, 2])
def test_cancelled_body_writes_nothing_and_the_helper_reports_it(tmp_path, after_calls):
    """Each point where the token may fire: before the unit, after the last, and once the
    output is written and synced, before it is published."""
    target = tmp_path / "x.pavix"
    target.write_text("old")
    token = SetEvent(after_calls)
    with pytest.raises(AsyncExportCancelled):
        run_cancellable_body(
            exporter._export_pavix, document(("a", Data("x"))), target, cancellation=token
        )
    assert target.read_text() == "old" and list(tmp_path.iterdir()) == [target]
    # Past the last point the output is published.
    exporter._export_pavix(document(("a", Data("x"))), target, SetEvent(3))
    assert import_pavix(str(target)).data == {"a": Data("x")}


class Watching:
    """A token that is never set and lists the target's folder each time it is asked."""

    def __init__(self, folder):
        self.folder = folder
        self.seen = []

    def is_set(self):
        self.seen.append(sorted(os.listdir(self.folder)))
        return False


def test_the_output_has_no_name_until_it_is_published(tmp_path):
    """Named staging files are what a killed process leaves behind: at every point of the
    run, written and synced included, the folder holds the old target alone."""
    target = tmp_path / "x.pavix"
    target.write_text("old")
    token = Watching(tmp_path)
    units = (("a", Data("x")), ("b", Data("y")))
    run_cancellable_body(exporter._export_pavix, document(*units), target, cancellation=token)
    # Before each unit, after the last, when synced; then the helper's own look.
    assert token.seen == [["x.pavix"]] * 5
    assert import_pavix(str(target)).data == dict(units)
    assert os.listdir(tmp_path) == ["x.pavix"]


def test_helper_passes_an_uncancelled_result_on():
    assert run_cancellable_body(lambda a, token: a, 5, cancellation=threading.Event()) == 5
    assert run_cancellable_body(lambda a, token: a, 6, cancellation=None) == 6


def test_async_export_writes_like_the_blocking_one(tmp_path):
    source = document(("a", Data("x", targets={"fr": TargetData("y")})))
    exporter.export_pavix(source, tmp_path / "sync.pavix")
    asyncio.run(exporter.export_pavix_async(source, tmp_path / "async.pavix"))
    assert (tmp_path / "sync.pavix").read_bytes() == (tmp_path / "async.pavix").read_bytes()


def test_async_export_cancelled_mid_run_leaves_the_old_file(tmp_path):
    target = tmp_path / "x.pavix"
    target.write_text("old")
    started, release = threading.Event(), threading.Event()

    def items():
        yield "a", Data("first")
        started.set()
        release.wait()
        yield "b", Data("second")

    slow = StreamingStructure(source_locale="en", target_locale=None, items=items())

    async def main():
        task = asyncio.ensure_future(exporter.export_pavix_async(slow, target))
        await asyncio.get_running_loop().run_in_executor(None, started.wait)
        task.cancel()
        await asyncio.sleep(0)
        task.cancel()  # a second cancellation is absorbed
        await asyncio.sleep(0)
        assert not task.done()  # it waits for the worker
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(main())
    assert target.read_text() == "old" and leftovers(tmp_path) == []


def test_async_worker_errors_reach_the_caller(tmp_path):
    repeated = [("a", Data("one")), ("a", Data("again"))]
    with pytest.raises(Exception, match="a"):
        asyncio.run(exporter.export_pavix_async(streamed(repeated, []), tmp_path / "x.pavix"))
    assert list(tmp_path.iterdir()) == []
