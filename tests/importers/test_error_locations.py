"""Errors about a file's characters and references name the file (leading the message), the
byte and the unit (in a note)."""

import re

import pytest

from pavix import importers

TMX = (
    '<?xml version="1.0"?><tmx version="1.4"><header srclang="en" creationtool="t" '
    'creationtoolversion="1" segtype="sentence" o-tmf="x" adminlang="en" datatype="plaintext"/>'
    '<body>\n<tu tuid="a"><tuv xml:lang="en"><seg>fine</seg></tuv></tu>\n'
    '<tu tuid="b"><tuv xml:lang="en"><seg>{seg}</seg></tuv></tu>\n</body></tmx>'
)
XLIFF = (
    '<?xml version="1.0"?><xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file original="f" source-language="en" datatype="plaintext"><body>\n'
    '<trans-unit id="a"><source>fine</source></trans-unit>\n'
    '<trans-unit id="b"><source>{seg}</source></trans-unit>\n</body></file></xliff>'
)


@pytest.mark.parametrize(
    ("template", "seg", "message"),
    [
        (TMX, "x&#1;", "XML character reference contains character U+0001"),
        (TMX, "x\x01", "XML text contains character U+0001"),
        (TMX, "x&nbsp;", "unresolved XML entity reference: &nbsp;"),
        (XLIFF, "x\x02", "XML text contains character U+0002"),
        (XLIFF, "x&bogus;", "unresolved XML entity reference: &bogus;"),
    ],
)
@pytest.mark.parametrize("progress", [True, False])
def test_the_error_names_file_byte_and_unit(tmp_path, template, seg, message, progress):
    text = template.format(seg=seg)
    path = tmp_path / ("doc.tmx" if template is TMX else "doc.xlf")
    path.write_bytes(text.encode("utf-8"))
    importer = importers.import_tmx if template is TMX else importers.import_xliff
    with pytest.raises(ValueError, match="^" + re.escape(f"{path}: {message}")) as raised:
        importer(str(path), progress=progress)
    (note,) = raised.value.__notes__
    prefix, _, rest = note.partition(": at byte ")
    assert prefix == str(path)
    byte, _, unit = rest.partition(", in translation unit ")
    assert unit.strip("'\"") == "b"
    # The byte lies inside the failing unit's markup.
    start = text.encode().index(b'tuid="b"' if template is TMX else b'id="b"')
    assert start < int(byte) < len(text.encode())


# One more inline code than a unit may hold: as markup, and as format placeholders that the
# projection turns into codes.
CODES = "".join(f'<ph id="{i}" x="{i}">{{{i}}}</ph>' for i in range(4097))
PLACEHOLDERS = "%s " * 4097


@pytest.mark.parametrize(
    ("template", "importer"),
    [(TMX, importers.import_tmx), (XLIFF, importers.import_xliff)],
)
@pytest.mark.parametrize("codes", [CODES, PLACEHOLDERS], ids=["markup", "placeholders"])
@pytest.mark.parametrize("progress", [True, False])
def test_a_unit_with_too_many_inline_codes_is_named(tmp_path, template, importer, codes, progress):
    path = tmp_path / ("doc.tmx" if template is TMX else "doc.xlf")
    path.write_text(template.format(seg="x" + codes), encoding="utf-8")
    with pytest.raises(ValueError) as raised:
        importer(str(path), progress=progress)
    assert str(raised.value) == f"{path}: placeholder occurrence limit 4096 exceeded"
    assert raised.value.__notes__ == [f'{path}: in translation unit "b"']
