"""What every public writer does with the file system at its target: a new output gets the
bits any new file gets (0666 less the umask), a replaced one keeps its own, and a pipe at the
target is written into and kept."""

import os
import stat
import threading
import zipfile

import pytest
from writer_table import PACKAGES, SUFFIXES, WRITERS, prepare


@pytest.fixture(params=sorted(WRITERS))
def writer(request, tmp_path):
    name = request.param
    return name, prepare(name, tmp_path / "inputs")


def written_with_umask(write, path, umask):
    previous = os.umask(umask)
    try:
        write(path)
    finally:
        os.umask(previous)
    return stat.S_IMODE(os.stat(path).st_mode)


@pytest.mark.parametrize("umask, expected", [(0o027, 0o640), (0o002, 0o664)], ids=oct)
def test_a_new_output_takes_0666_less_the_umask(tmp_path, writer, umask, expected):
    name, write = writer
    assert written_with_umask(write, tmp_path / ("out" + SUFFIXES[name]), umask) == expected


def test_a_replaced_output_keeps_its_bits(tmp_path, writer):
    name, write = writer
    target = tmp_path / ("out" + SUFFIXES[name])
    target.write_bytes(b"old")
    target.chmod(0o604)
    assert written_with_umask(write, target, 0o077) == 0o604
    assert target.read_bytes() != b"old"


def test_a_pipe_at_the_target_receives_the_whole_output_and_stays(tmp_path, writer):
    name, write = writer
    folder = tmp_path / "out"
    folder.mkdir()
    fifo = folder / ("pipe" + SUFFIXES[name])
    os.mkfifo(fifo)
    received = bytearray()

    def drain():
        with open(fifo, "rb") as pipe:
            while chunk := pipe.read(65536):
                received.extend(chunk)

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    try:
        write(fifo)
    finally:
        if reader.is_alive() and not stat.S_ISFIFO(os.lstat(fifo).st_mode):
            # The pipe was replaced: its reader waits for a writer that never comes.
            with open(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK), "rb"):
                pass
        reader.join(timeout=30)
    assert stat.S_ISFIFO(os.lstat(fifo).st_mode), "the pipe was replaced by a regular file"
    assert os.listdir(folder) == [fifo.name]
    regular = tmp_path / ("regular" + SUFFIXES[name])
    write(regular)
    if name in PACKAGES:
        with zipfile.ZipFile(regular) as expected:
            names = expected.namelist()
        (tmp_path / "received.zip").write_bytes(bytes(received))
        with zipfile.ZipFile(tmp_path / "received.zip") as got:
            assert got.testzip() is None
            assert got.namelist() == names
    else:
        assert len(received) > 0
        assert bytes(received).decode("utf-8")
