"""A streamed PO catalogue exported as TMX or XLIFF is converted from its file natively, read
in the PO mode the stream was opened with (the converter's own default mode is no PO mode).
The units written are judged with polib and lxml: each mode's source texts, in file order."""

import polib
import pytest
from lxml import etree

from pavix import stream

CATALOGUE = r"""msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: de\n"

#: src/app.py:1
msgid "Hello"
msgstr "Hallo"

msgctxt "menu"
msgid "File"
msgstr "Datei"

msgid "Untranslated"
msgstr ""
"""

# The source text each mode reads from an entry.
SOURCES = {
    "auto": lambda entry: entry.msgid,
    "gettext": lambda entry: entry.msgid,
    "target_as_source": lambda entry: entry.msgstr or entry.msgid,
}

SOURCE_PATHS = {"tmx": "//tu/tuv[1]/seg", "xliff": "//*[local-name()='source']"}


@pytest.mark.parametrize("output_format", sorted(SOURCE_PATHS))
@pytest.mark.parametrize("mode", sorted(SOURCES))
def test_a_streamed_catalogue_is_converted_in_its_own_mode(tmp_path, mode, output_format):
    source = tmp_path / "app.po"
    source.write_text(CATALOGUE, encoding="utf-8")
    target = tmp_path / f"app.{output_format}"
    document = stream.po(str(source), "en", "de", mode=mode)
    getattr(document.export, output_format)(str(target))
    written = [
        element.text for element in etree.parse(str(target)).xpath(SOURCE_PATHS[output_format])
    ]
    assert written == [SOURCES[mode](entry) for entry in polib.pofile(str(source))]
