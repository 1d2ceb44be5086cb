"""Native error values of the writers and the I/O layer become the interpreter's exceptions."""

import errno
import os

import pytest

from pavix import _nativeformat as native


@pytest.mark.parametrize(
    ("number", "cls"),
    [
        (errno.ENOENT, FileNotFoundError),
        (errno.EPERM, PermissionError),
        (errno.EACCES, PermissionError),
        (errno.ECONNREFUSED, ConnectionRefusedError),
        (errno.ECONNRESET, ConnectionResetError),
        (errno.ECONNABORTED, ConnectionAbortedError),
        (errno.EPIPE, BrokenPipeError),
        (errno.EEXIST, FileExistsError),
        (errno.EAGAIN, BlockingIOError),
        (errno.ENOTDIR, NotADirectoryError),
        (errno.EISDIR, IsADirectoryError),
        (errno.ETIMEDOUT, TimeoutError),
        (errno.EINTR, InterruptedError),
        (errno.ENOSPC, OSError),
        (errno.EIO, OSError),
    ],
)
@pytest.mark.parametrize("filename", [None, "/tmp/out.pavix"])
def test_operating_system_errors_carry_number_text_and_file_name(number, cls, filename):
    with pytest.raises(OSError) as raised:
        native._raise_os_error(number, filename)
    assert type(raised.value) is cls
    assert raised.value.errno == number
    assert raised.value.strerror == f"{os.strerror(number)} (os error {number})"
    assert raised.value.filename == filename


def test_out_of_memory_is_memory_error_with_the_text_alone():
    with pytest.raises(MemoryError) as raised:
        native._raise_os_error(errno.ENOMEM, "ignored")
    assert raised.value.args == (f"{os.strerror(errno.ENOMEM)} (os error {errno.ENOMEM})",)


def test_an_unlisted_number_keeps_the_interpreters_own_choice_of_class():
    with pytest.raises(BlockingIOError) as raised:
        native._raise_os_error(errno.EINPROGRESS)
    assert raised.value.errno == errno.EINPROGRESS


@pytest.mark.parametrize(
    ("kind", "arguments", "error", "message"),
    [
        (
            "duplicate_key",
            {"key": 'a"\n', "path": "units[0].targets"},
            ValueError,
            r'^duplicate key "a\\"\\n" in units\[0\].targets$',
        ),
        (
            "line_too_long",
            {"length": 1048577, "maximum": 1048576},
            ValueError,
            "^canonical line is 1048577 bytes; maximum is 1048576 bytes$",
        ),
        ("io", {"length": errno.ENOENT}, FileNotFoundError, r"\(os error 2\)$"),
    ],
)
def test_writer_errors(kind, arguments, error, message):
    with pytest.raises(error, match=message) as raised:
        native._raise_writer_error(kind, **arguments)
    if kind == "io":
        assert raised.value.filename is None
