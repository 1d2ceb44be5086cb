"""The caller's source as a file for one operation."""

from __future__ import annotations

import hashlib
import io
import tempfile
import threading

import pytest
from unnamed_files import unnamed_file_sizes

from pavix._formats._shared.office.backend import _materialize_source
from pavix.io.atomic import AsyncExportCancelled
from pavix.office import OfficeImportOptions, OfficePackageError

DATA = b"0123456789"


@pytest.fixture
def private_temp(tmp_path, monkeypatch):
    folder = tmp_path / "temp"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


@pytest.mark.parametrize("kind", ["bytes", "stream"])
def test_copies_are_unnamed_hashed_and_closed(kind, private_temp):
    # Without a name a killed process leaves no copy behind.
    source = DATA if kind == "bytes" else io.BytesIO(DATA)
    before = set(unnamed_file_sizes())
    with _materialize_source(source, OfficeImportOptions(max_compressed_bytes=10)) as made:
        assert made.path.read_bytes() == DATA
        assert made.fingerprint == "sha256:" + hashlib.sha256(DATA).hexdigest()
        assert not list(private_temp.iterdir())
        sizes = unnamed_file_sizes()
        assert [sizes[fd] for fd in set(sizes) - before] == [len(DATA)]
    assert set(unnamed_file_sizes()) - before == set()


@pytest.mark.parametrize("kind", ["path", "bytes", "stream"])
def test_one_byte_over_the_limit_is_refused(kind, tmp_path, private_temp):
    path = tmp_path / "source.docx"
    path.write_bytes(DATA)
    source = {"path": path, "bytes": DATA, "stream": io.BytesIO(DATA)}[kind]
    with pytest.raises(OfficePackageError, match="^Office source exceeds max_compressed_bytes$"):
        with _materialize_source(source, OfficeImportOptions(max_compressed_bytes=9)):
            pass
    assert not list(private_temp.iterdir())
    assert path.read_bytes() == DATA


def test_a_path_is_used_in_place(tmp_path):
    path = tmp_path / "source.docx"
    path.write_bytes(DATA)
    with _materialize_source(str(path), OfficeImportOptions()) as made:
        assert made.path == path
        assert made.fingerprint == "sha256:" + hashlib.sha256(DATA).hexdigest()
    assert path.exists()


def test_an_error_in_the_scope_still_closes_the_copy(private_temp):
    before = set(unnamed_file_sizes())
    with pytest.raises(KeyError):
        with _materialize_source(DATA, OfficeImportOptions()):
            raise KeyError("caller")
    assert set(unnamed_file_sizes()) - before == set()
    assert not list(private_temp.iterdir())


def test_a_set_cancellation_stops_before_any_file(private_temp):
    event = threading.Event()
    event.set()
    with pytest.raises(AsyncExportCancelled):
        with _materialize_source(DATA, OfficeImportOptions(), event):
            pass
    assert not list(private_temp.iterdir())


def test_an_empty_source_is_an_empty_file():
    with _materialize_source(b"", OfficeImportOptions()) as made:
        assert made.path.stat().st_size == 0
        assert made.fingerprint == "sha256:" + hashlib.sha256(b"").hexdigest()


def test_a_stream_must_give_bytes(private_temp):
    with pytest.raises(TypeError):
        with _materialize_source(io.StringIO("text"), OfficeImportOptions()):
            pass
    assert not list(private_temp.iterdir())
