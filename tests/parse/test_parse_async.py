"""The asynchronous parse module: units as the blocking reading gives them, arguments checked
at the call, nothing left behind when the caller stops early."""

import asyncio
import inspect
import os
import tempfile
import threading

import pytest

import pavix.importers
from pavix import parse
from pavix.parse import async_ as parse_async


async def _collect(bridge):
    return [item async for item in bridge]


@pytest.mark.parametrize(
    ("function", "path"),
    [("po", "po/glib20.cy.po"), ("tmx", "tmx/glib20.pl.tmx"), ("xliff", "xliff/glib20.pl.xlf")],
)
def test_the_twins_give_the_units_of_the_blocking_form(corpus, function, path):
    source = str(corpus / path)
    bridge = getattr(parse_async, function)(source)
    assert not inspect.isawaitable(bridge)
    items = asyncio.run(_collect(bridge))
    assert items == list(getattr(parse, function)(source, progress=False).data.items())


def _open_descriptors():
    return sorted(os.listdir("/proc/self/fd"))


def test_stopping_early_leaves_no_thread_file_or_temporary_file(corpus, tmp_path, monkeypatch):
    # A temporary folder of this test's own: other programs share the system one.
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    source = str(corpus / "tmx" / "glib20.pl.tmx")
    threads = set(threading.enumerate())
    descriptors = _open_descriptors()

    async def stop_after_a_few():
        read = []
        async with parse_async.tmx(source) as bridge:
            async for item in bridge:
                read.append(item)
                if len(read) == 3:
                    break
        return read

    async def cancel_while_reading():
        started = asyncio.Event()

        async def consume():
            async with parse_async.po(str(corpus / "po" / "glib20.ru.po")) as bridge:
                async for _item in bridge:
                    started.set()
                    await asyncio.sleep(0)

        task = asyncio.create_task(consume())
        await started.wait()
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task

    async def run_both():
        assert len(await stop_after_a_few()) == 3
        await cancel_while_reading()

    asyncio.run(run_both())
    for thread in set(threading.enumerate()) - threads:
        thread.join(timeout=5)
    assert set(threading.enumerate()) - threads == set()
    assert set(_open_descriptors()) <= set(descriptors)
    assert os.listdir(tmp_path) == []


def test_a_missing_file_fails_at_the_first_item_not_at_the_call(tmp_path):
    bridge = parse_async.po(str(tmp_path / "missing.po"))
    with pytest.raises(OSError):
        asyncio.run(_collect(bridge))


def test_an_unknown_mode_text_fails_at_the_call(tmp_path):
    with pytest.raises(ValueError):
        parse_async.po(str(tmp_path / "missing.po"), mode="no-such-mode")


def test_to_dict_is_a_coroutine_function_that_reads_nothing_until_awaited(fake_module):
    assert inspect.iscoroutinefunction(parse_async.to_dict)
    assert not inspect.iscoroutinefunction(parse_async.po)
    operation = parse_async.to_dict("a.po")
    assert inspect.isawaitable(operation)
    operation.close()


def test_the_written_functions_carry_their_signature():
    signature = inspect.signature(parse.tmx)
    assert list(signature.parameters) == [
        "filepath",
        "source_language",
        "target_language",
        "domain",
        "mode",
        "progress",
        "include_tags",
        "tag_syntax",
        "unsupported_tags",
        "runtime_placeholders",
        "inline_placeholders",
        "placeholder_syntaxes",
    ]
    kinds = {name: p.kind for name, p in signature.parameters.items()}
    assert kinds["mode"] is inspect.Parameter.POSITIONAL_OR_KEYWORD
    assert kinds["progress"] is inspect.Parameter.KEYWORD_ONLY
    assert signature.parameters["filepath"].default is inspect.Parameter.empty
    assert parse.tmx.__name__ == "tmx" and parse.tmx.__module__ == "pavix.parse"


def test_the_pipeline_replaced_at_run_time_is_the_one_called(record):
    first = record(pavix.importers, "import_po_async", result="first")
    assert parse_async.po("a.po") == "first"
    assert len(first.calls) == 1
