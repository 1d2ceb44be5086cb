"""A file of another format given to a PO reader is refused naming the file, the format it is
and the reader to call, not with its first line quoted (600 characters of a one-line XLIFF
file): on every road a catalogue is read by (the whole-file read, the stream, the built-in
extractor, the original of a regeneration). The reader named reads the file. A catalogue
with a fault of its own keeps its message; a file whose format detection cannot tell is
refused listing the readers of every format it knows."""

import pytest

import pavix.parse
import pavix.parse.write.regen as regen
import pavix.stream
from pavix.data.structure import BaseStructure
from pavix.format_detection import PavixInputFormat
from pavix.logic import Pavix
from pavix.parsers.po import PoExtractor

XLIFF = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="x"'
    ' source-language="en" target-language="de" datatype="plaintext"><body>'
    '<trans-unit id="u1"><source>Hello</source><target>Hallo</target></trans-unit>'
    "</body></file></xliff>\n"
)
TMX = (
    '<?xml version="1.0"?>\n<!-- exported: po -> tmx -->\n<tmx version="1.4"><header srclang="en"/>'
    '<body><tu tuid="u1"><tuv xml:lang="en"><seg>Hello</seg></tuv></tu></body></tmx>\n'
)
# (what the file holds, the format the refusal names, the reader it names)
FILES = [
    pytest.param(XLIFF, "XLIFF", "xliff", id="xliff"),
    pytest.param(XLIFF.replace("\n", ""), "XLIFF", "xliff", id="xliff on one line"),
    pytest.param(TMX, "TMX", "tmx", id="tmx after a comment"),
    pytest.param(
        "<!DOCTYPE html>\n<html><body><p>Hello</p></body></html>\n",
        "an HTML page",
        "html",
        id="html",
    ),
    pytest.param("\ufeff<html><body><p>Hello</p></body></html>", "an HTML page", "html", id="bom"),
    pytest.param('{"hello": "Hello"}\n', "JSON", "json_i18n", id="json"),
    pytest.param(
        '@pavix 1\ndocument {\n  source_locale = "en"\n}\n\nunit "u1" {\n  source = "Hello"\n}\n',
        "an interchange file",
        "pavix",
        id="interchange",
    ),
]


def _read_whole(path):
    pavix.parse.po(str(path))


def _stream(path):
    list(pavix.stream.po(str(path)).items)


def _extract(path):
    list(PoExtractor(str(path)).extract())


def _regenerate_from(path):
    document = BaseStructure("en", "de", {})
    regen.po(document, path, path.with_name("out.po"))


ROADS = [_read_whole, _stream, _extract, _regenerate_from]


@pytest.mark.parametrize("road", ROADS, ids=lambda road: road.__name__)
@pytest.mark.parametrize(("content", "kind", "reader"), FILES)
def test_a_file_of_another_format_is_named_with_its_reader(tmp_path, road, content, kind, reader):
    path = tmp_path / "messages.po"
    path.write_text(content, encoding="utf-8")
    with pytest.raises(ValueError) as refused:
        road(path)
    message = str(refused.value)
    assert message.startswith(f"{path}: not a PO catalogue: the file is {kind}; read it with ")
    assert f"pavix.parse.{reader}" in message
    assert content.strip()[:40] not in message
    # The reader named reads it.
    renamed = path.with_suffix({"xliff": ".xlf", "pavix": ".pavix"}.get(reader, "." + reader))
    path.rename(renamed)
    document = getattr(pavix.parse, reader)(str(renamed))
    assert document.data


@pytest.mark.parametrize("road", ROADS, ids=lambda road: road.__name__)
def test_a_catalogue_with_a_fault_of_its_own_keeps_its_message(tmp_path, road):
    path = tmp_path / "messages.po"
    path.write_text('msgid "Hello"\nmsgstr "Hallo"\n\n<b>stray markup</b>\n', encoding="utf-8")
    with pytest.raises(ValueError, match=r"messages\.po:4: (u|U)nsupported PO syntax"):
        road(path)


def test_a_file_no_detection_tells_is_refused_listing_every_reader(tmp_path):
    path = tmp_path / "notes.dat"
    path.write_text("hello world\n", encoding="utf-8")
    for read in (Pavix.parse, pavix.parse.file):
        with pytest.raises(ValueError) as refused:
            read(str(path))
        message = str(refused.value)
        assert message.startswith(f"Could not detect input format for file: {path}; ")
        named = {
            name.removeprefix("pavix.parse.").rstrip(",")
            for name in message.split()
            if name.startswith("pavix.parse.")
        }
        # Each format detection knows, by the reader of its own name.
        assert named == {member.value for member in PavixInputFormat}
        assert all(callable(getattr(pavix.parse, name)) for name in named)
