"""An output that is the very file a regeneration, an Office export or a file-to-file
conversion reads from is refused before anything is written: the original keeps its bytes
and nothing is left beside it. HTML, IDML and JSON i18n, which may replace their source in
place, are not refused."""

import asyncio
import os

import pytest
import test_regen_unplaced_translations as made

import pavix.convert
import pavix.exporters
import pavix.parse
import pavix.parse.write as write
import pavix.parse.write.regen as regen
from pavix.logic import Pavix

REFUSING = ["po", "xliff", "tmx", "csv", "xlsx", "docx", "pptx"]


def _same_file(original, way):
    """The output path that names ``original`` in the way ``way``."""
    if way == "path":
        return original
    if way == "text":
        return str(original)
    if way == "dotted":
        (original.parent / "sub").mkdir()
        return original.parent / "sub" / ".." / original.name
    link = original.parent / ("link" + original.suffix)
    if way == "hard link":
        os.link(original, link)
    else:
        link.symlink_to(original)
    return link


def _untouched(original, before):
    assert original.read_bytes() == before
    assert sorted(path.name for path in original.parent.iterdir() if path.is_file()) == sorted(
        {original.name, "link" + original.suffix} & set(os.listdir(original.parent))
    )


@pytest.mark.parametrize("way", ["path", "text", "dotted", "hard link", "symbolic link"])
@pytest.mark.parametrize("fmt", REFUSING)
def test_regeneration_over_its_original_is_refused(tmp_path, fmt, way):
    original, document = made._original(tmp_path, fmt)
    before = original.read_bytes()
    output = _same_file(original, way)
    with pytest.raises(ValueError, match=rf"^regen_{fmt}: output(_path)? .* is the same file as"):
        made.REGENERATE[fmt](document, original, output)
    _untouched(original, before)


@pytest.mark.parametrize("fmt", ["po", "docx"])
def test_the_awaitable_twin_and_the_document_method_refuse_too(tmp_path, fmt):
    original, document = made._original(tmp_path, fmt)
    before = original.read_bytes()
    twin = getattr(regen, f"{fmt}_async")
    with pytest.raises(ValueError, match="is the same file as"):
        asyncio.run(twin(document, original, str(original)))
    with pytest.raises(ValueError, match="is the same file as"):
        getattr(document.regen, fmt)(original, original)
    _untouched(original, before)


def test_an_output_beside_the_original_is_written(tmp_path):
    original, document = made._original(tmp_path, "po")
    regen.po(document, original, tmp_path / "out.po")
    assert (tmp_path / "out.po").exists()


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
def test_an_office_export_over_its_source_package_is_refused(tmp_path, fmt):
    original, document = made._original(tmp_path, fmt)
    before = original.read_bytes()
    with pytest.raises(ValueError, match=rf"export_{fmt}: output .* same file as source_{fmt}"):
        getattr(write, fmt)(document, original, original)
    # The package the document names as its source counts as well.
    document.extensions["source_file"] = str(original)
    with pytest.raises(ValueError, match="same file as"):
        getattr(write, fmt)(document, original)
    _untouched(original, before)


@pytest.mark.parametrize("fmt", ["html", "json"])
def test_a_page_or_a_json_file_regenerated_over_itself_still_works(tmp_path, fmt):
    original, document = made._original(tmp_path, fmt)
    before = original.read_bytes()
    made.REGENERATE[fmt](document, original, original)
    assert original.read_bytes() != before


TMX = made.ORIGINALS["tmx"][0]


@pytest.mark.parametrize("convert", ["tmx_to_tmx", "tmx_to_xliff", "tmx_to_csv"])
def test_a_conversion_over_its_source_is_refused(tmp_path, convert):
    source = tmp_path / "in.tmx"
    source.write_text(TMX, encoding="utf-8")
    with pytest.raises(ValueError, match="target_path .* is the same file as source_path"):
        getattr(pavix.convert, convert)(source, str(source))
    assert source.read_text(encoding="utf-8") == TMX


@pytest.mark.parametrize("fmt", ["tmx", "xliff"])
def test_an_export_from_a_dump_over_the_dump_is_refused(tmp_path, fmt):
    source = tmp_path / "in.tmx"
    source.write_text(TMX, encoding="utf-8")
    dump = tmp_path / "dump.json"
    Pavix(pavix.parse.tmx(str(source), progress=False)).output(dump)
    before = dump.read_bytes()
    with pytest.raises(ValueError, match=f"target_{fmt} .* is the same file as source_json"):
        getattr(pavix.exporters.from_json, fmt)(dump, dump)
    assert dump.read_bytes() == before
