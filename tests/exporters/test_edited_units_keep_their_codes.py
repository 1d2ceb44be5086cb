"""The JSON document dump and the interchange file keep a unit as it is held: a text edited so
that it holds no token of its inline codes (the bold of "Hi <g>there</g>") still has every one
of them, each with the attributes the XLIFF file gave it (lxml reads them), and its text as
edited; read back, the unit has them too. A runtime placeholder's code is its text, which the
edit took out: it is not kept. A text that leaves out one code of a pair is refused naming the
unit and the output, and nothing is written."""

import json

import pytest
from lxml import etree

import pavix.parse
from pavix.logic import Pavix

XLIFF = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<file original="x" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="u1"><source>Hi <g id="1" ctype="bold">there</g>, %s!</source>
<target>Hallo <g id="1" ctype="x-strong">da</g>, %s!</target></trans-unit>
</body></file></xliff>"""
_PROJECTION = "pavix.placeholder."


def _g_attributes(path, field):
    """The attributes of the ``g`` element of the unit's ``field``, as lxml reads them."""
    namespace = {"x": "urn:oasis:names:tc:xliff:document:1.2"}
    (g,) = etree.parse(str(path)).getroot().findall(f".//x:{field}/x:g", namespace)
    return dict(g.attrib)


def _dump_codes(path, field):
    """{code id: (type, attributes)} of ``field``'s tag map in the JSON dump, read by json."""
    tags = json.loads(path.read_text(encoding="utf-8"))["data"]["u1"]["tags"]
    return {key: (code["type"], code["attributes"]) for key, code in tags[field].items()}


def _held_codes(unit, field):
    """The same of the unit read back, without the attributes its reading's projection adds
    and the codes it makes of the placeholders it finds (a "%s" of the text)."""
    return {
        key: (
            code.type.value,
            {name: value for name, value in code.attributes.items() if _PROJECTION not in name},
        )
        for key, code in getattr(unit.tags, field).items()
        if code.attributes.get(_PROJECTION + "kind") != "runtime"
    }


def _expected(original, field, kept):
    # The bold of the source is read as b, the target's "x-strong" as a custom code.
    attributes = _g_attributes(original, field)
    kind = "b" if field == "source" else "custom"
    codes = {"c0": (f"{kind}.open", attributes), "c1": (f"{kind}.close", attributes)}
    return {key: codes[key] for key in kept}


# (field edited, its new text, the tag map it is in, the codes it keeps)
EDITS = [
    pytest.param("source", "Hi there, friend!", "source_tag_map", ("c0", "c1"), id="no token"),
    pytest.param(
        "source",
        "Hello {PAVIX_P1}there{PAVIX_P2}, {PAVIX_P3}!",
        "source_tag_map",
        ("c0", "c1"),
        id="tokens kept",
    ),
    pytest.param("target", "Hallo da!", "target_tag_map", ("c0", "c1"), id="translation"),
]


def _edited(tmp_path, field, text):
    original = tmp_path / "in.xlf"
    original.write_text(XLIFF, encoding="utf-8")
    document = pavix.parse.xliff(str(original), progress=False)
    setattr(document.data["u1"], field, text)
    return original, document


@pytest.mark.parametrize(("field", "text", "tag_map", "kept"), EDITS)
def test_the_dump_keeps_every_code_of_an_edited_text(tmp_path, field, text, tag_map, kept):
    original, document = _edited(tmp_path, field, text)
    dump = tmp_path / "dump.json"
    Pavix(document).output(dump)
    assert _dump_codes(dump, tag_map) == _expected(original, field, kept)
    # Read back, the unit holds its edited text and every code.
    back = pavix.parse.pavix_json(str(dump)).data["u1"]
    assert _held_codes(back, tag_map) == _expected(original, field, kept)
    assert getattr(back, field) == text


@pytest.mark.parametrize(("field", "text", "tag_map", "kept"), EDITS)
def test_the_interchange_file_keeps_every_code_of_an_edited_text(
    tmp_path, field, text, tag_map, kept
):
    original, document = _edited(tmp_path, field, text)
    written = tmp_path / "out.pavix"
    pavix.parse.write.pavix(document, written)
    back = pavix.parse.pavix(str(written)).data["u1"]
    assert _held_codes(back, tag_map) == _expected(original, field, kept)
    assert getattr(back, field) == text


def test_a_writer_of_another_format_writes_the_text_as_it_stands(tmp_path):
    # Only the files that keep a document as it is held keep the codes no token places.
    _original, document = _edited(tmp_path, "source", "Hi there, friend!")
    pavix.parse.write.xliff(document, tmp_path / "out.xlf")
    namespace = {"x": "urn:oasis:names:tc:xliff:document:1.2"}
    source = etree.parse(str(tmp_path / "out.xlf")).getroot().find(".//x:source", namespace)
    assert (source.text, len(source)) == ("Hi there, friend!", 0)


@pytest.mark.parametrize("output", ["dump.json", "out.pavix"])
def test_a_text_that_leaves_out_one_code_of_a_pair_is_refused_naming_the_unit(tmp_path, output):
    _original, document = _edited(tmp_path, "source", "Hi {PAVIX_P1}there, {PAVIX_P3}!")
    with pytest.raises(ValueError) as refused:
        Pavix(document).output(tmp_path / output)
    message = str(refused.value)
    assert message.startswith(f'nothing was written to {str(tmp_path / output)!r}: unit "u1"')
    assert '"{PAVIX_P2}"' in message
    assert not (tmp_path / output).exists()


def test_made_literal_an_edited_text_keeps_the_codes_an_unedited_one_keeps(tmp_path):
    # Written with its tokens as text, a unit's codes are that text, edited or not.
    original, document = _edited(tmp_path, "source", "Hi there, friend!")
    unedited = pavix.parse.xliff(str(original), progress=False)
    Pavix(document).output(tmp_path / "edited.json", resolve_placeholders=False)
    Pavix(unedited).output(tmp_path / "unedited.json", resolve_placeholders=False)
    codes = _dump_codes(tmp_path / "unedited.json", "source_tag_map")
    assert _dump_codes(tmp_path / "edited.json", "source_tag_map") == codes == {}
