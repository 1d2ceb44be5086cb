"""The unit-id registry of PoExtractor runs: numbering, and the move to its disk spool."""

from __future__ import annotations

import os

import pytest

from pavix._formats.po import reader
from pavix._formats.po.reader import _PoIdIndex

COUNT = reader._PO_ID_MEMORY_COUNT
BYTES = reader._PO_ID_MEMORY_BYTES


def test_bounds():
    assert (COUNT, BYTES) == (4096, 2097152)


@pytest.mark.parametrize(
    "preferred, expected",
    [
        (["a", "a", "a#2", "a"], ["a", "a#2", "a#2#2", "a#3"]),
        (["x#2", "x", "x"], ["x#2", "x", "x#3"]),
        (["", ""], ["", "#2"]),
        (["A", "a", "é", "e\u0301"], ["A", "a", "é", "e\u0301"]),
    ],
)
def test_unique(preferred, expected):
    with _PoIdIndex() as index:
        assert [index.unique(p) for p in preferred] == expected


def test_insert_and_next_suffix():
    with _PoIdIndex() as index:
        assert index._insert("a") is True and index._insert("a") is False
        assert [index._next_suffix("a") for _ in range(3)] == [2, 3, 4]
        with pytest.raises(RuntimeError, match="PO unit ID registry lost its base entry"):
            index._next_suffix("never")
        index._spill()
        with pytest.raises(RuntimeError, match="PO unit ID registry lost its base entry"):
            index._next_suffix("never")
        assert index._next_suffix("a") == 5


def test_count_bound_at_and_past():
    with _PoIdIndex() as index:
        for n in range(COUNT):
            index.unique(f"id{n}")
        assert not index._spilled and len(index._ids) == COUNT
        index.unique(f"id{COUNT}")
        assert index._spilled
        assert index._ids == {} and index._id_bytes == 0
        # Counters kept across the move; numbers of taken ids passed over.
        assert index.unique("id7") == "id7#2"
        assert index.unique("id7#2") == "id7#2#2"
        assert index.unique("id7") == "id7#3"


def test_byte_bound_at_and_past():
    with _PoIdIndex() as index:
        index.unique("é" * (BYTES // 2 - 1))  # two bytes each
        index.unique("ab")
        assert index._id_bytes == BYTES and not index._spilled
        index.unique("c")
        assert index._spilled


def test_overlong_id_spills_at_once():
    with _PoIdIndex() as index:
        index.unique("x" * (BYTES + 1))
        assert index._spilled and index._ids == {}
        assert index.unique("x" * (BYTES + 1)) == "x" * (BYTES + 1) + "#2"


def test_suffix_counters_survive_the_spill():
    with _PoIdIndex() as index:
        assert index.unique("dup") == "dup" and index.unique("dup") == "dup#2"
        for n in range(COUNT):
            index.unique(f"filler{n}")
        assert index._spilled
        assert index.unique("dup") == "dup#3"


def unnamed_files():
    """The files this process holds open whose names are gone."""
    found = set()
    for fd in os.listdir("/proc/self/fd"):
        try:
            target = os.readlink(f"/proc/self/fd/{fd}")
        except OSError:
            continue
        if target.endswith(" (deleted)"):
            found.add(target)
    return found


def test_spool_has_no_name_in_the_file_system(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    before = unnamed_files()
    with _PoIdIndex() as index:
        index._spill()
        # Four times the spool's page cache: the rows must reach its file.
        for n in range(8192):
            index.unique(f"{n:08d}" + "x" * 1024)
        assert index.unique("00000007" + "x" * 1024).endswith("#2")
        assert len(unnamed_files() - before) >= 1, "the spool is a file without a name"
        assert list(tmp_path.iterdir()) == []
    assert unnamed_files() - before == set()


def test_release_without_spill_and_on_error(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    with _PoIdIndex() as index:
        index.unique("a")
    assert list(tmp_path.iterdir()) == []
    with pytest.raises(KeyError):
        with _PoIdIndex() as index:
            index._spill()
            assert list(tmp_path.iterdir()) == []
            raise KeyError("the failure is not suppressed")
    assert list(tmp_path.iterdir()) == []


def test_spill_needs_no_folder_of_its_own(tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path / "missing"))
    with _PoIdIndex() as index:
        index.unique("a")
        index._spill()
        assert index._spilled and index._ids == {}
        assert index.unique("a") == "a#2"
