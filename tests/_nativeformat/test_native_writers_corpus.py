"""Real catalogues through the native writers: each catalogue of the shared corpus, read by
polib into the units the PO reader makes, written back as PO (msgcmp finds it equivalent,
polib reads the same entries) and as TMX and XLIFF (xmllint accepts them, translate-toolkit
reads every text)."""

import shutil

import polib
import pytest
from translate.storage import tmx as ttk_tmx
from translate.storage import xliff as ttk_xliff
from writer_documents import assert_accepted, corpus_dir, document_from_catalogue, tool

from pavix import _nativeformat as native

CORPUS = corpus_dir()
CATALOGUES = sorted((CORPUS / "po").glob("*.po")) if CORPUS else []

pytestmark = pytest.mark.skipif(not CATALOGUES, reason="the shared corpus is not there")


def entry_view(entry):
    return (
        entry.msgctxt,
        entry.msgid,
        entry.msgid_plural,
        entry.msgstr,
        dict(entry.msgstr_plural),
        sorted(entry.flags),
        entry.tcomment,
        entry.comment,
        entry.occurrences,
    )


@pytest.mark.parametrize("path", CATALOGUES, ids=[p.name for p in CATALOGUES])
def test_po_round_trip(tmp_path, path):
    source = polib.pofile(str(path))
    out = tmp_path / path.name
    live = [entry for entry in source if not entry.obsolete]
    assert native.export_base_po(document_from_catalogue(source), str(out)) == len(live)
    assert_accepted(out)
    for definitions, references in ((out, path), (path, out)):
        result = tool(
            shutil.which("msgcmp"),
            "--use-fuzzy",
            "--use-untranslated",
            str(definitions),
            str(references),
        )
        assert result.returncode == 0, result.stderr
    written = polib.pofile(str(out))
    assert [entry_view(e) for e in written] == [entry_view(e) for e in live]
    assert written.metadata == source.metadata


@pytest.mark.parametrize("path", CATALOGUES, ids=[p.name for p in CATALOGUES])
@pytest.mark.parametrize(("output_format", "suffix"), [("tmx", ".tmx"), ("xliff", ".xlf")])
def test_interchange_keeps_every_text(tmp_path, path, output_format, suffix):
    source = polib.pofile(str(path))
    out = tmp_path / (path.stem + suffix)
    doc = document_from_catalogue(source)
    forms = [
        (entry.msgid if index == 0 else entry.msgid_plural, text)
        for entry in source
        if not entry.obsolete
        for index, text in (
            sorted(entry.msgstr_plural.items()) if entry.msgid_plural else [(0, entry.msgstr)]
        )
    ]
    assert native.export_base_po_interchange(doc, str(out), output_format) == len(forms)
    assert_accepted(out)
    if output_format == "tmx":
        store = ttk_tmx.tmxfile(out.read_bytes())
        assert [(unit.source, unit.target or "") for unit in store.units] == forms
        return
    # translate-toolkit trims XLIFF texts that lack xml:space="preserve"; the XML itself
    # carries them exactly.
    store = ttk_xliff.xlifffile(out.read_bytes())
    assert len(store.units) == len(forms)
    texts = []
    for unit in store.units:
        element = unit.xmlelement
        source = element.find("{urn:oasis:names:tc:xliff:document:1.2}source")
        target = element.find("{urn:oasis:names:tc:xliff:document:1.2}target")
        texts.append((source.text or "", "" if target is None else target.text or ""))
    assert texts == forms


@pytest.mark.parametrize("path", CATALOGUES, ids=[p.name for p in CATALOGUES])
def test_materialized_catalogue_round_trip(tmp_path, path):
    """The native reader and writer together: what materialize_po reads, export_base_po
    writes back equivalent (msgcmp both ways) with the same entries (polib)."""
    out = tmp_path / path.name
    document = native.materialize_po(str(path))
    source = polib.pofile(str(path))
    live = [entry for entry in source if not entry.obsolete]
    assert native.export_base_po(document, str(out)) == len(live)
    assert_accepted(out)
    for definitions, references in ((out, path), (path, out)):
        result = tool(
            shutil.which("msgcmp"),
            "--use-fuzzy",
            "--use-untranslated",
            str(definitions),
            str(references),
        )
        assert result.returncode == 0, result.stderr
    written = polib.pofile(str(out))
    assert [entry_view(e) for e in written] == [entry_view(e) for e in live]
    assert written.metadata == source.metadata
