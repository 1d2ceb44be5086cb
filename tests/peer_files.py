"""The files other projects ship, under the corpus's peers folder: one list per format."""

from __future__ import annotations

from pathlib import Path


def peer_files(corpus: Path, folder: str) -> list[Path]:
    """Every file under peers/<folder>/ (all sources), sorted."""
    return sorted(path for path in (corpus / "peers" / folder).rglob("*") if path.is_file())


def shard(files: list[Path], index: int, count: int) -> list[Path]:
    """Every count-th file from index: parallel test workers share a long list."""
    return files[index::count]
