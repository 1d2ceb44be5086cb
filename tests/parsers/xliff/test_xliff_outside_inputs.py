"""XLIFF that other tools wrote: translate-toolkit's po2xliff output and the corpus file.

polib reads the catalogues a file was made from and lxml the XLIFF itself; the reader must
give the same units, texts, plural forms and statuses.
"""

from __future__ import annotations

import io

import polib
import pytest
from lxml import etree
from xliff_files import read_units

from pavix.data.structure import TranslationStatus

HEADER_RESTYPE = "x-gettext-domain-header"


def po2xliff(po_path, xliff_path):
    from translate.convert import po2xliff as converter

    output = io.BytesIO()
    with open(po_path, "rb") as source:
        converter.convertpo(source, output, None)
    xliff_path.write_bytes(output.getvalue())
    return xliff_path


def expected_forms(catalogue):
    """(source, target, msgid, plural msgid) of every form, in catalogue order."""
    forms = []
    for entry in catalogue:
        if entry.obsolete:
            continue
        if not entry.msgid_plural:
            forms.append((entry.msgid, entry.msgstr, entry.msgid, None))
            continue
        # po2xliff writes at least the singular and the plural form, also for one-form
        # languages, whose second form stays empty.
        for index in range(max(len(entry.msgstr_plural), 2)):
            source = entry.msgid if index == 0 else entry.msgid_plural
            target = entry.msgstr_plural.get(index, "")
            forms.append((source, target, entry.msgid, entry.msgid_plural))
    return forms


def read_forms(units):
    forms = []
    for data in units.values():
        if data.extensions.get("xliff_restype") == HEADER_RESTYPE:
            continue
        plural = data.plural.variant if data.plural else None
        target = data.target
        if data.targets:
            (target_data,) = data.targets.values()
            target = target_data.text
        forms.append((data.source, target, data.extensions.get("po_msgid", data.source), plural))
    return forms


@pytest.mark.parametrize("language", ["ar", "ja", "pl", "ru", "cy"])
def test_po2xliff_output_reads_as_its_catalogue(corpus, tmp_path, language):
    po_path = corpus / "po" / f"glib20.{language}.po"
    units = read_units(po2xliff(po_path, tmp_path / "out.xlf"))
    catalogue = polib.pofile(str(po_path))
    assert read_forms(units) == expected_forms(catalogue)
    translated = {entry.msgid for entry in catalogue.translated_entries()}
    for data in units.values():
        if data.extensions.get("xliff_restype") != HEADER_RESTYPE:
            assert data.status is TranslationStatus.TRANSLATED
            assert data.extensions.get("po_msgid", data.source) in translated


CATALOGUE = r"""msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n>=2 && n<=4 ? 1 : 2);\n"

#. extracted note
msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d plik"
msgstr[1] "%d pliki"
msgstr[2] "%d plików"

#, fuzzy
msgid "Fuzzy one"
msgstr "Rozmyty"

msgid "Untranslated"
msgstr ""

msgid "Done"
msgstr "Gotowe"
"""


def test_po2xliff_statuses_follow_the_catalogue(tmp_path):
    po_path = tmp_path / "small.po"
    po_path.write_text(CATALOGUE, encoding="utf-8")
    units = read_units(po2xliff(po_path, tmp_path / "small.xlf"))
    catalogue = polib.pofile(str(po_path))
    assert read_forms(units) == expected_forms(catalogue)
    by_source = {data.source: data for data in units.values() if data.plural is None}
    for entry in catalogue:
        if entry.msgid_plural:
            continue
        status = by_source[entry.msgid].status
        # po2xliff writes fuzzy entries as "needs-translation" and leaves empty ones stateless.
        if entry.fuzzy:
            assert status is TranslationStatus.NEW
        elif entry.translated():
            assert status is TranslationStatus.TRANSLATED
        else:
            assert status is TranslationStatus.UNKNOWN


def _lxml_units(path):
    tree = etree.parse(str(path))
    for unit in tree.iter("{*}trans-unit"):
        source = unit.find("{*}source")
        target = unit.find("{*}target")
        yield (
            unit,
            "".join(source.itertext()),
            None if target is None else "".join(target.itertext()),
        )


def test_corpus_xliff_reads_as_lxml_sees_it(corpus):
    path = corpus / "xliff" / "glib20.pl.xlf"
    units = read_units(path)
    expected = list(_lxml_units(path))
    assert [data.source for data in units.values()] == [source for _, source, _ in expected]
    assert [data.target for data in units.values()] == [target for _, _, target in expected]
    assert list(units) == [unit.get("id") for unit, _, _ in expected]
    for (unit, _, _), data in zip(expected, units.values(), strict=True):
        parent = unit.getparent()
        in_group = etree.QName(parent).localname == "group"
        assert (data.plural is not None) == in_group
        if in_group:
            forms = [u for u in parent if etree.QName(u).localname == "trans-unit"]
            plural_source = "".join(forms[1].find("{*}source").itertext())
            assert data.plural.variant == plural_source
            assert data.extensions["po_entry_index"] == parent.get("id")
        assert data.status is TranslationStatus.TRANSLATED
