"""The header entry (empty msgid, no msgctxt) is the header wherever it stands, as msgfmt and
polib take it: it gives the catalogue's metadata, locale and plural rule to every unit, also
to those before it, and is no unit itself."""

import json
import shutil
import subprocess

import polib
import pytest
from pavix._nativeformat import PoReader

import pavix
from pavix.data.structure import PluralCategory
from pavix.parsers.po.extraction import PoExtractor

HEADER = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: ru\\n"\n'
    '"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && '
    '(n%100<10 || n%100>=20) ? 1 : 2);\\n"\n'
)
SINGULAR = '#. a note\nmsgid "a"\nmsgstr "b"\n'
PLURAL = 'msgid "x"\nmsgid_plural "xs"\nmsgstr[0] "x0"\nmsgstr[1] "x1"\nmsgstr[2] "x2"\n'
OBSOLETE = '#~ msgid "old"\n#~ msgstr "alt"\n'
CONTEXT_EMPTY = 'msgctxt "c"\nmsgid ""\nmsgstr "under a context"\n'

CATALOGUES = {
    "first": [HEADER, SINGULAR, PLURAL],
    "second": [SINGULAR, HEADER, PLURAL],
    "last": [SINGULAR, PLURAL, OBSOLETE, HEADER],
    "after an empty msgid under a context": [SINGULAR, CONTEXT_EMPTY, HEADER, PLURAL],
}
RUSSIAN = [PluralCategory.ONE, PluralCategory.FEW, PluralCategory.MANY]


@pytest.fixture(params=list(CATALOGUES))
def catalogue(request, tmp_path):
    path = tmp_path / "late.po"
    path.write_text("\n".join(CATALOGUES[request.param]), encoding="utf-8")
    if shutil.which("msgfmt") is None:
        pytest.fail("msgfmt is missing: scripts/apt-packages.txt installs gettext")
    subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], check=True)
    return path


def _messages(units):
    """(msgctxt, msgid, form index) to the target, from the units' PO extensions."""
    out = {}
    for _, data in units:
        key = data.extensions.get("po_msgctxt"), data.extensions["po_msgid"]
        index = data.extensions.get("gettext_index")
        out[(*key, index)] = data.target
    return out


def _polib_messages(path):
    out = {}
    for entry in polib.pofile(str(path)):
        if entry.obsolete:
            continue
        if entry.msgid_plural:
            for index, text in entry.msgstr_plural.items():
                out[(entry.msgctxt, entry.msgid, str(index))] = text
        else:
            out[(entry.msgctxt, entry.msgid, None)] = entry.msgstr
    return out


def _categories(units):
    return [data.plural.category for _, data in units if data.plural is not None]


def test_the_extractor(catalogue):
    extractor = PoExtractor(str(catalogue))
    units = list(extractor.extract())
    assert _messages(units) == _polib_messages(catalogue)
    assert (
        json.loads(extractor.extensions["po_metadata_json"])
        == polib.pofile(str(catalogue)).metadata
    )
    assert extractor.target_locale == "ru"
    assert _categories(units) == RUSSIAN


def test_the_native_reader(catalogue):
    reader = PoReader(str(catalogue), mode="gettext")
    units = []
    while batch := reader.read_batch(2):
        units.extend(batch)
    assert _messages(units) == _polib_messages(catalogue)
    assert (
        json.loads(reader.extensions["po_metadata_json"]) == polib.pofile(str(catalogue)).metadata
    )
    assert _categories(units) == RUSSIAN


def test_the_whole_document_and_its_po_export(catalogue, tmp_path):
    document = pavix.parse.po(str(catalogue))
    assert document.target_locale == "ru"
    assert _messages(document.data.items()) == _polib_messages(catalogue)
    written = tmp_path / "written.po"
    pavix.parse.write.po(document, str(written))
    again = polib.pofile(str(written))
    assert again.metadata["Language"] == "ru"
    assert "" not in {entry.msgid for entry in again if not entry.msgctxt}
