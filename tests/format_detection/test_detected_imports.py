"""The import pipeline reads a file whose format nobody named through its detected reader."""

import asyncio
import json
import shutil

import pytest

from pavix.importers import import_file, import_file_async, import_po, import_tmx, stream_file


@pytest.fixture
def renamed(tmp_path, corpus):
    """Corpus files under neutral names: (path, the import of its real format, real path)."""
    tmx = sorted((corpus / "tmx").glob("*.tmx"))[0]
    po = sorted((corpus / "po").glob("*.po"))[0]
    neutral = tmp_path / "memory.data"
    shutil.copy(tmx, neutral)
    return [(neutral, import_tmx, tmx), (po, import_po, po)]


def test_import_file_picks_the_reader(renamed):
    for path, direct, original in renamed:
        detected = import_file(str(path))
        expected = direct(str(original))
        assert list(detected.data) == list(expected.data)
        assert [u.source for u in detected.data.values()] == [
            u.source for u in expected.data.values()
        ]


def test_stream_and_async_import_detect_too(renamed, tmp_path):
    path, direct, original = renamed[0]
    expected = list(direct(str(original)).data)
    assert [unit_id for unit_id, _ in stream_file(str(path)).items] == expected

    async def collect():
        return [unit_id async for unit_id, _ in import_file_async(str(path))]

    assert asyncio.run(collect()) == expected


def test_json_files_by_content(tmp_path):
    i18n = tmp_path / "strings.json"
    i18n.write_text(json.dumps({"greeting": "Hello", "menu": {"open": "Open"}}))
    assert sorted(import_file(str(i18n)).data) == ["greeting", "menu.open"]


def test_undetectable_file_names_the_path(tmp_path):
    path = tmp_path / "notes.txt"
    path.write_text("nothing to see")
    with pytest.raises(ValueError, match="^Could not detect input format for file: "):
        import_file(str(path))
