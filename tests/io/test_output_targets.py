"""What every output does with the file system at its target: the atomic output of the Python
writers, the native writers and PavixWriter. A regular file is replaced in one step and a
killed writer leaves nothing behind; a pipe or device is written into, never replaced; a
directory is refused before anything is written."""

import errno
import os
import signal
import stat
import subprocess
import sys
import textwrap

import pytest
from lxml import etree

from pavix import _nativeformat as native
from pavix.data.structure import BaseStructure, Data
from pavix.io.atomic import atomic_output_path
from pavix.parsers.interchange import try_native_base_export

OLD = b"old content\n"
# Larger than a pipe's buffer, so a pipe's reader must drain it while it is written.
UNITS = 3000


def document():
    data = {
        f"unit{n}": Data(source=f"Source text {n} " * 4, target=f"Ziel {n}") for n in range(UNITS)
    }
    return BaseStructure(source_locale="en", target_locale="de", data=data, target_locales=("de",))


HEADER = dict(
    source_locale="en",
    target_locale="de",
    target_locales=["de"],
    format_version="0.1",
    export_origin="",
    export_timestamp="",
    source_language=None,
    target_language=None,
    target_languages=[],
    extensions={},
)


def write_atomic(path):
    with atomic_output_path(path) as stream:
        for n in range(UNITS):
            stream.write(b"line %d of the output\n" % n)


def write_native(path):
    assert native.export_base_interchange(document(), str(path), "tmx") == UNITS


def write_pavix(path):
    writer = native.PavixWriter(str(path), *HEADER.values())
    for unit_id, data in document().data.items():
        writer.write(unit_id, data)
    writer.close()


WRITERS = {"atomic": write_atomic, "native": write_native, "pavix_writer": write_pavix}


def expected_bytes(tmp_path, write):
    reference = tmp_path / "reference"
    write(reference)
    return reference.read_bytes()


@pytest.mark.parametrize("name", WRITERS)
def test_a_reader_process_on_a_fifo_receives_the_whole_output(tmp_path, name):
    write = WRITERS[name]
    expected = expected_bytes(tmp_path, write)
    assert len(expected) > 65536
    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    received = tmp_path / "received"
    with received.open("wb") as sink:
        reader = subprocess.Popen(["cat", str(fifo)], stdout=sink)
        try:
            write(fifo)
        finally:
            replaced = not stat.S_ISFIFO(os.lstat(fifo).st_mode)
            if replaced:  # the reader would wait for a writer for ever
                reader.kill()
            reader.wait()
    assert not replaced, "the pipe was replaced by a regular file"
    assert received.read_bytes() == expected
    assert sorted(p.name for p in tmp_path.iterdir()) == ["pipe", "received", "reference"]


def device(tmp_path, name, minor):
    path = tmp_path / name
    try:
        os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, minor))
    except PermissionError:
        pytest.skip("creating device nodes needs CAP_MKNOD")
    return path


@pytest.mark.parametrize("name", WRITERS)
def test_a_device_is_written_into_and_kept(tmp_path, name):
    null = device(tmp_path, "null", 3)
    WRITERS[name](null)
    info = os.lstat(null)
    assert stat.S_ISCHR(info.st_mode) and info.st_rdev == os.makedev(1, 3)
    assert [p.name for p in tmp_path.iterdir()] == ["null"]


@pytest.mark.parametrize("name", WRITERS)
def test_a_full_device_fails_the_write_and_is_kept(tmp_path, name):
    full = device(tmp_path, "full", 7)
    with pytest.raises(OSError) as raised:
        WRITERS[name](full)
    assert raised.value.errno == errno.ENOSPC or "(os error 28)" in str(raised.value)
    assert stat.S_ISCHR(os.lstat(full).st_mode)
    assert [p.name for p in tmp_path.iterdir()] == ["full"]


@pytest.mark.parametrize("name", WRITERS)
def test_a_link_to_a_fifo_is_written_through(tmp_path, name):
    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    link = tmp_path / "link"
    link.symlink_to(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        if name == "atomic":
            with atomic_output_path(link) as stream:
                stream.write(b"through the link")
        else:
            writer = native.PavixWriter(str(link), *HEADER.values())
            writer.close()
        assert link.is_symlink() and stat.S_ISFIFO(os.stat(link).st_mode)
        assert os.read(reader, 65536).startswith(b"through" if name == "atomic" else b"@pavix 1")
    finally:
        os.close(reader)


def test_the_native_fast_path_leaves_a_pipe_to_the_ordinary_writers(tmp_path):
    # A decline after the first bytes could not be taken back from a pipe.
    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    assert try_native_base_export(document(), fifo, "tmx") is None
    assert stat.S_ISFIFO(os.lstat(fifo).st_mode)


def test_native_fast_path_writes_a_regular_target_once(tmp_path):
    target = tmp_path / "out.tmx"
    target.write_bytes(OLD)
    assert try_native_base_export(document(), target, "tmx") == UNITS
    assert len(etree.parse(str(target)).getroot().findall("body/tu")) == UNITS
    assert [p.name for p in tmp_path.iterdir()] == ["out.tmx"]


@pytest.mark.parametrize("name", WRITERS)
def test_a_directory_at_the_target_is_refused_before_anything_is_written(tmp_path, name):
    target = tmp_path / "out"
    target.mkdir()
    (target / "inside").write_bytes(OLD)
    started = []

    def write_atomic_block(path):
        with atomic_output_path(path) as stream:
            started.append(True)
            stream.write(b"new")

    write = write_atomic_block if name == "atomic" else WRITERS[name]
    if name == "pavix_writer":
        write = lambda path: native.PavixWriter(str(path), *HEADER.values())  # noqa: E731
    with pytest.raises(OSError) as raised:
        write(target)
    assert raised.value.errno == errno.EISDIR or "(os error 21)" in str(raised.value)
    assert started == []
    assert [p.name for p in tmp_path.iterdir()] == ["out"]
    assert [p.name for p in target.iterdir()] == ["inside"]


def test_a_file_in_the_place_of_the_parent_is_not_a_directory(tmp_path):
    (tmp_path / "file").write_bytes(OLD)
    with pytest.raises(NotADirectoryError) as raised:
        with atomic_output_path(tmp_path / "file" / "out.po"):
            pass
    assert raised.value.filename == str(tmp_path / "file")
    assert (tmp_path / "file").read_bytes() == OLD


@pytest.mark.parametrize(
    "write",
    [
        lambda path: native.export_base_po(document(), str(path), "auto"),
        lambda path: native.export_base_interchange(document(), str(path), "xliff"),
        lambda path: native.PavixWriter(str(path), *HEADER.values()),
    ],
    ids=["po", "xliff", "pavix_writer"],
)
def test_native_output_errors_name_the_file(tmp_path, write):
    path = tmp_path / "missing" / "out"
    with pytest.raises(OSError) as raised:
        write(path)
    assert raised.value.filename == str(path)
    assert "(os error 2)" in str(raised.value)


@pytest.mark.parametrize("name", ["native", "pavix_writer"])
@pytest.mark.parametrize(
    "umask, existing, expected", [(0o022, None, 0o644), (0o077, None, 0o600), (0o022, 0o640, 0o640)]
)
def test_native_outputs_take_0666_less_the_umask_or_keep_the_old_bits(
    tmp_path, name, umask, existing, expected
):
    target = tmp_path / "out"
    if existing is not None:
        target.write_bytes(OLD)
        target.chmod(existing)
    previous = os.umask(umask)
    try:
        WRITERS[name](target)
    finally:
        os.umask(previous)
    assert stat.S_IMODE(target.stat().st_mode) == expected


KILLED_WRITERS = {
    "atomic": """
        with atomic_output_path(target) as stream:
            stream.write(b"x" * 1_000_000)
            stream.flush()
            os.kill(os.getpid(), signal.SIGKILL)
    """,
    "pavix_writer": """
        writer = native.PavixWriter(target, *HEADER.values())
        for n in range(20_000):
            writer.write(f"unit{n}", Data(source="text " * 20))
        os.kill(os.getpid(), signal.SIGKILL)
    """,
}


@pytest.mark.parametrize("name", KILLED_WRITERS)
def test_a_killed_writer_leaves_nothing_behind(tmp_path, name):
    target = tmp_path / "out.po"
    target.write_bytes(OLD)
    script = textwrap.dedent(
        """
        import os, signal, sys
        from pavix import _nativeformat as native
        from pavix.data.structure import Data
        from pavix.io.atomic import atomic_output_path
        target = sys.argv[1]
        HEADER = {header!r}
        """
    ).format(header=HEADER) + textwrap.dedent(KILLED_WRITERS[name])
    for _ in range(3):
        done = subprocess.run(
            [sys.executable, "-c", script, str(target)], cwd=tmp_path, check=False
        )
        assert done.returncode == -signal.SIGKILL
    assert [p.name for p in tmp_path.iterdir()] == ["out.po"]
    assert target.read_bytes() == OLD


def test_temporaries_of_dead_processes_are_removed_by_the_next_output(tmp_path):
    # A writer killed between naming its output and the rename leaves a named temporary
    # file; the next output to the same target removes it, and only such files.
    ended = subprocess.Popen(["true"])
    ended.wait()
    stale = f".out.po.{ended.pid}-abcdefgh.tmp"
    running = f".out.po.{os.getppid()}-abcdefgh.tmp"
    others = [
        ".out.po.notes.tmp",
        f".other.po.{ended.pid}-abcdefgh.tmp",
        f".out.po.{ended.pid}-abc.tmp",
    ]
    for name in [stale, running, *others]:
        (tmp_path / name).write_bytes(OLD)
    write_atomic(tmp_path / "out.po")
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(["out.po", running, *others])
