"""A catalogue's XLIFF and TMX files hold its header: each plural form read from them carries
the catalogue's Plural-Forms beside its index, as the PO reader gives it, on every road that
reads units (the whole file, a stream, the extractor, one element at a time), so that what the
form's index means stays with the form. A file that names no catalogue's header gives its
forms no rule. The rule is the one polib reads in the original's header."""

from __future__ import annotations

import polib
import pytest
from lxml import etree

import pavix
from pavix._formats.tmx.parallel import extract_tmx_parallel
from pavix._formats.tmx.reader import TmxExtractor
from pavix._formats.xliff.reader import XliffExtractor, XliffFileContext

XLIFF = "urn:oasis:names:tc:xliff:document:1.2"
# glib's Slovenian gives form 0 to "other", unlike the CLDR order.
CATALOGUE = "po/glib20.sl.po"


def rule_of(path) -> str:
    return polib.pofile(str(path)).metadata["Plural-Forms"].strip()


def xliff_elements(path):
    """Each trans-unit of the file read by the extractor one element at a time."""
    extractor = XliffExtractor(path)
    extractor._initialize_from_file()
    context = XliffFileContext(
        index=0,
        original="",
        source_locale=extractor.source_locale or "",
        target_locale=extractor.target_locale,
        data_type="",
    )
    units = etree.parse(path).iter(f"{{{XLIFF}}}trans-unit")
    return [extractor._parse_unit(unit, context) for unit in units]


def tmx_elements(path):
    extractor = TmxExtractor(path)
    extractor._initialize_from_file()
    return [extractor.extract_element(tu) for tu in etree.parse(path).iter("tu")]


READS = {
    "xliff parse": lambda p: pavix.parse.xliff(p).data.items(),
    "xliff parse without progress": lambda p: pavix.parse.xliff(p, progress=False).data.items(),
    "xliff stream": lambda p: pavix.stream.xliff(p).items,
    "xliff extract": lambda p: XliffExtractor(p).extract(),
    "xliff elements": xliff_elements,
    "tmx parse": lambda p: pavix.parse.tmx(p).data.items(),
    "tmx parse without progress": lambda p: pavix.parse.tmx(p, progress=False).data.items(),
    "tmx stream": lambda p: pavix.stream.tmx(p).items,
    "tmx extract": lambda p: TmxExtractor(p).extract(),
    "tmx parallel": lambda p: ((item[0], item[1]) for item in extract_tmx_parallel(p)),
    "tmx elements": tmx_elements,
}


def without_contexts(path, into):
    """The catalogue's XLIFF as a tool leaves it that drops what it does not know: no gettext
    contexts, so each plural form is known by its id alone ("po-3[1]")."""
    tree = etree.parse(str(path))
    for group in list(tree.iter(f"{{{XLIFF}}}context-group")):
        group.getparent().remove(group)
    tree.write(str(into), xml_declaration=True, encoding="UTF-8")


def forms(read, path) -> list:
    return [unit.plural for _, unit in read(str(path)) if unit.plural is not None]


@pytest.mark.parametrize("read", READS)
def test_the_forms_of_a_catalogues_file_carry_its_rule(corpus, tmp_path, read):
    original = corpus / CATALOGUE
    catalogue = pavix.parse.po(str(original))
    written = tmp_path / ("messages.xlf" if read.startswith("xliff") else "messages.tmx")
    getattr(pavix.parse.write, written.suffix[1:].replace("xlf", "xliff"))(catalogue, str(written))
    files = [written]
    if read.startswith("xliff"):
        files.append(tmp_path / "stripped.xlf")
        without_contexts(written, files[-1])
    for path in files:
        plurals = forms(READS[read], path)
        # glib's Slovenian holds 11 plural messages of 4 forms each.
        assert len(plurals) == 44, path.name
        assert {p.extensions["gettext_plural_forms"] for p in plurals} == {rule_of(original)}
        assert {p.extensions["gettext_index"] for p in plurals} == {"0", "1", "2", "3"}


FOREIGN = f"""<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="{XLIFF}">
<file original="m" datatype="plaintext" source-language="en" target-language="sl">
<body>
<group id="n" restype="x-gettext-plurals">
<trans-unit id="n[0]"><source>%d file</source><target>%d datoteka</target></trans-unit>
<trans-unit id="n[1]"><source>%d files</source><target>%d datoteki</target></trans-unit>
</group>
</body></file></xliff>
"""


@pytest.mark.parametrize("read", [name for name in READS if name.startswith("xliff")])
def test_a_file_without_a_catalogues_header_gives_its_forms_no_rule(tmp_path, read):
    path = tmp_path / "foreign.xlf"
    path.write_text(FOREIGN, encoding="utf-8")
    plurals = forms(READS[read], path)
    assert [p.extensions for p in plurals] == [{"gettext_index": "0"}, {"gettext_index": "1"}]
