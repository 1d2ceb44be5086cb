import asyncio
import os
import stat
import threading
import time

import pytest
from pavix.pavixcore import io as native_io

from pavix._output import atomic
from pavix.io.atomic import (
    AsyncExportCancelled,
    atomic_output_path,
    raise_if_cancelled,
    run_cancellable_export,
)

OLD = b"old catalogue\n"


def leftovers(directory):
    return sorted(p.name for p in directory.iterdir() if p.name.endswith(".tmp"))


@pytest.fixture
def target(tmp_path):
    path = tmp_path / "out.po"
    path.write_bytes(OLD)
    return path


def test_success_replaces_content_and_syncs_file_then_directory(target, monkeypatch):
    calls = []
    sync_output, publish_output = native_io.sync_output, native_io.publish_output
    sync_directory = native_io.sync_directory
    monkeypatch.setattr(
        native_io, "sync_output", lambda out: (calls.append("file"), sync_output(out))
    )
    monkeypatch.setattr(
        native_io, "publish_output", lambda out: (calls.append("rename"), publish_output(out))
    )
    monkeypatch.setattr(
        native_io,
        "sync_directory",
        lambda d: (calls.append(("directory", os.fsdecode(d))), sync_directory(d)),
    )
    descriptors = len(os.listdir("/proc/self/fd"))
    with atomic_output_path(target) as stream:
        stream.write(b"new")
    assert target.read_bytes() == b"new"
    assert calls == ["file", "rename", ("directory", str(target.parent))]
    assert leftovers(target.parent) == []
    assert len(os.listdir("/proc/self/fd")) == descriptors


def cancelled_event():
    event = threading.Event()
    event.set()
    return event


def fail_with(error):
    def failing(*_args):
        raise error

    return failing


class BlockError(Exception):
    pass


@pytest.mark.parametrize(
    "case, seam, expected",
    [
        ("block raises", None, BlockError),
        ("cancelled", None, AsyncExportCancelled),
        ("fsync fails", ("sync_output", OSError(5, "I/O error")), OSError),
        ("rename fails", ("publish_output", PermissionError(13, "denied")), PermissionError),
        ("stream closed by block", None, ValueError),
    ],
)
def test_failures_leave_old_target_and_no_temporary_file(target, monkeypatch, case, seam, expected):
    if seam:
        monkeypatch.setattr(native_io, seam[0], fail_with(seam[1]))
    cancellation = cancelled_event() if case == "cancelled" else None
    descriptors = len(os.listdir("/proc/self/fd"))
    with pytest.raises(expected):
        with atomic_output_path(target, cancellation=cancellation) as stream:
            stream.write(b"half-written")
            if case == "block raises":
                raise BlockError
            if case == "stream closed by block":
                stream.close()
    assert target.read_bytes() == OLD
    assert leftovers(target.parent) == []
    assert len(os.listdir("/proc/self/fd")) == descriptors


def test_cancellation_set_after_first_test_still_stops_before_rename(target):
    class SecondTestCancels:
        tests = 0

        def is_set(self):
            self.tests += 1
            return self.tests >= 2

    token = SecondTestCancels()
    with pytest.raises(AsyncExportCancelled):
        with atomic_output_path(target, cancellation=token) as stream:
            stream.write(b"new")
    assert token.tests == 2
    assert target.read_bytes() == OLD
    assert leftovers(target.parent) == []


def test_directory_sync_failure_is_raised_with_new_file_in_place(target, monkeypatch):
    monkeypatch.setattr(native_io, "sync_directory", fail_with(OSError(5, "I/O error")))
    with pytest.raises(OSError):
        with atomic_output_path(target) as stream:
            stream.write(b"new")
    assert target.read_bytes() == b"new"
    assert leftovers(target.parent) == []


@pytest.mark.parametrize("old_mode", [None, 0o644, 0o640, 0o600, 0o664])
def test_permission_bits_new_file_666_less_umask_replaced_file_keeps_its_bits(tmp_path, old_mode):
    path = tmp_path / "messages.po"
    if old_mode is not None:
        path.write_bytes(OLD)
        path.chmod(old_mode)
    previous = os.umask(0o022)
    try:
        with atomic_output_path(path) as stream:
            stream.write(b"new")
    finally:
        os.umask(previous)
    expected = 0o644 if old_mode is None else old_mode
    assert stat.S_IMODE(path.stat().st_mode) == expected


def test_output_has_no_name_until_it_replaces_the_target(tmp_path):
    path = tmp_path / "deep" / "er" / "out.po"
    with atomic_output_path(path, "w", encoding="utf-8", newline="") as stream:
        assert stream.name == str(path)
        assert os.listdir(path.parent) == [], "a killed writer would leave nothing behind"
        assert stat.S_IMODE(os.fstat(stream.fileno()).st_mode) & 0o077 == 0
        stream.write("a\nb")
    assert path.read_bytes() == b"a\nb"
    assert os.listdir(path.parent) == ["out.po"]


def test_created_directories_stay_when_block_fails(tmp_path):
    path = tmp_path / "new" / "dir" / "out.po"
    with pytest.raises(BlockError):
        with atomic_output_path(path):
            raise BlockError
    assert path.parent.is_dir() and list(path.parent.iterdir()) == []


@pytest.mark.parametrize(
    "mode, kwargs, written, expected",
    [
        ("w", {"encoding": "utf-8", "newline": "\r\n"}, "é\n", "é\r\n".encode()),
        ("w", {"encoding": "utf-16-le", "newline": "\n"}, "a\n", "a\n".encode("utf-16-le")),
        ("wb", {}, b"\x00\xff", b"\x00\xff"),
    ],
)
def test_modes_encodings_and_newlines_are_passed_through(tmp_path, mode, kwargs, written, expected):
    path = tmp_path / "f.txt"
    with atomic_output_path(path, mode, **kwargs) as stream:
        stream.write(written)
    assert path.read_bytes() == expected


def test_update_mode_stream_is_readable(tmp_path):
    path = tmp_path / "book.idml"
    with atomic_output_path(path, "w+b") as stream:
        stream.write(b"zip bytes")
        stream.seek(0)
        assert stream.read() == b"zip bytes"
    assert path.read_bytes() == b"zip bytes"


@pytest.mark.parametrize(
    "mode, encoding, error",
    [("wb", "utf-8", ValueError), ("w", "no-such-codec", LookupError), ("q", None, ValueError)],
)
def test_stream_that_cannot_open_leaves_no_file_and_no_descriptor(tmp_path, mode, encoding, error):
    descriptors = len(os.listdir("/proc/self/fd"))
    with pytest.raises(error):
        with atomic_output_path(tmp_path / "x.bin", mode, encoding=encoding):
            pass
    assert leftovers(tmp_path) == []
    assert len(os.listdir("/proc/self/fd")) == descriptors


def test_symbolic_link_is_replaced_and_its_file_untouched(tmp_path):
    pointed = tmp_path / "real.po"
    pointed.write_bytes(OLD)
    link = tmp_path / "link.po"
    link.symlink_to(pointed)
    with atomic_output_path(link) as stream:
        stream.write(b"new")
    assert not link.is_symlink() and link.read_bytes() == b"new"
    assert pointed.read_bytes() == OLD


@pytest.mark.parametrize(
    "kwargs",
    [{"mode": b"wb"}, {"encoding": 8}, {"newline": b"\n"}],
)
def test_argument_kinds_are_checked(tmp_path, kwargs):
    with pytest.raises(TypeError):
        atomic_output_path(tmp_path / "x", **kwargs)


def test_leaving_twice_and_leaving_unentered_touch_nothing(target):
    scope = atomic_output_path(target)
    scope.__exit__(None, None, None)
    with scope as stream:
        stream.write(b"new")
    assert scope.__exit__(None, None, None) is None
    assert target.read_bytes() == b"new"


class Flag:
    def __init__(self, value):
        self.value = value

    def is_set(self):
        return self.value


@pytest.mark.parametrize(
    "cancellation, expected",
    [
        (None, None),
        (threading.Event(), None),
        (cancelled_event(), AsyncExportCancelled),
        (Flag(False), None),
        (Flag(True), AsyncExportCancelled),
        (Flag(1), TypeError),
        (Flag(None), TypeError),
    ],
)
def test_raise_if_cancelled(cancellation, expected):
    if expected is None:
        assert raise_if_cancelled(cancellation) is None
    else:
        with pytest.raises(expected):
            raise_if_cancelled(cancellation)


def test_runner_returns_value_and_raises_worker_error_unchanged():
    assert asyncio.run(run_cancellable_export(lambda event: None)) is None
    assert asyncio.run(run_cancellable_export(lambda event: ("done", event.is_set()))) == (
        "done",
        False,
    )

    def broken(_event):
        raise ValueError("broken body")

    with pytest.raises(ValueError, match="^broken body$"):
        asyncio.run(run_cancellable_export(broken))


def test_runner_carries_context_variables():
    import contextvars

    variable = contextvars.ContextVar("variable")

    async def main():
        variable.set("caller")
        return await run_cancellable_export(lambda _event: variable.get())

    assert asyncio.run(main()) == "caller"


def exporting_body(target, started, finished, units=10_000):
    def body(cancellation):
        try:
            with atomic_output_path(target, cancellation=cancellation) as stream:
                started.set()
                for unit in range(units):
                    raise_if_cancelled(cancellation)
                    stream.write(b"unit %d\n" % unit)
                    time.sleep(0.001)
            finished.append("returned")
        finally:
            finished.append("stopped")

    return body


@pytest.mark.parametrize("extra_cancels", [0, 3])
def test_cancelled_export_raises_only_after_worker_stopped(target, extra_cancels):
    started = threading.Event()
    finished = []
    observed = {}

    async def main():
        task = asyncio.ensure_future(
            run_cancellable_export(exporting_body(target, started, finished))
        )
        while not started.is_set():
            await asyncio.sleep(0.001)
        task.cancel()
        for _ in range(extra_cancels):
            await asyncio.sleep(0.002)
            task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        observed["finished"] = list(finished)
        observed["leftovers"] = leftovers(target.parent)

    asyncio.run(main())
    # The body stopped through AsyncExportCancelled, and its temporary file was removed
    # before the caller heard of the cancellation.
    assert observed["finished"] == ["stopped"]
    assert observed["leftovers"] == []
    assert target.read_bytes() == OLD


def test_body_that_never_tests_runs_to_its_end_before_cancellation_arrives(tmp_path):
    started = threading.Event()
    ended = []

    def body(_cancellation):
        started.set()
        time.sleep(0.05)
        ended.append(time.monotonic())
        return "dropped"

    async def main():
        task = asyncio.ensure_future(run_cancellable_export(body))
        while not started.is_set():
            await asyncio.sleep(0.001)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        return time.monotonic()

    cancelled_at = asyncio.run(main())
    assert ended and ended[0] <= cancelled_at


def test_quiesce_returns_at_once_for_a_cancelled_worker_task():
    async def main():
        never = asyncio.get_running_loop().create_future()
        worker = asyncio.ensure_future(never)
        worker.cancel()
        await asyncio.sleep(0)
        await atomic._quiesce_cancelled_worker(worker)
        return worker.cancelled()

    assert asyncio.run(main())
