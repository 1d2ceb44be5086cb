"""Target locales that only the units carry: every per-locale writer exports them once each
is checked to be a safe locale name, refuses an unsafe one before anything is written, and
publishes a set of files only whole. Judged by polib, html5lib, lxml, csv, openpyxl and
json."""

import csv
import json

import docx
import html5lib
import openpyxl
import polib
import pytest
from lxml import etree

from pavix import _nativeformat
from pavix._output import atomic
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.exporters import (
    export_csv,
    export_docx,
    export_html,
    export_json_i18n,
    export_po,
    export_xliff,
    export_xlsx,
)
from pavix.importers import import_docx
from pavix.office import OfficeReinsertionError

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"


def document(extra_locale):
    """Listed locale de; the unit also carries a translation under ``extra_locale``."""
    unit = Data("Hello", targets={"de": TargetData("Hallo"), extra_locale: TargetData("Ciao")})
    return BaseStructure(
        source_locale="en", target_locale=None, target_locales=("de",), data={"a": unit}
    )


def po_translations(out):
    return {
        path.name: [e.msgstr for e in polib.pofile(str(path))] for path in sorted(out.iterdir())
    }


def html_translations(out):
    found = {}
    for path in sorted(out.iterdir()):
        root = html5lib.parse(path.read_bytes(), treebuilder="etree", namespaceHTMLElements=False)
        found[path.name] = ["".join(p.itertext()) for p in root.iter("p")]
    return found


def xliff_translations(out):
    root = etree.parse(str(out)).getroot()
    return {
        f.get("target-language"): [t.text for t in f.iter(f"{XLIFF}target")]
        for f in root.iter(f"{XLIFF}file")
    }


def csv_translations(out):
    with out.open(newline="", encoding="utf-8") as stream:
        rows = list(csv.DictReader(stream))
    return {name: [row[name] for row in rows] for name in rows[0] if name.startswith("target")}


def xlsx_translations(out):
    # A read-only workbook keeps its file open until closed.
    workbook = openpyxl.load_workbook(out, read_only=True)
    try:
        rows = list(workbook.active.iter_rows(values_only=True))
    finally:
        workbook.close()
    return {
        name: [row[index] for row in rows[1:]]
        for index, name in enumerate(rows[0])
        if name.startswith("target")
    }


def json_translations(out):
    return {path.name: json.loads(path.read_text("utf-8")) for path in sorted(out.iterdir())}


WRITERS = {
    "po": (export_po, "out", po_translations, {"de.po": ["Hallo"], "it.po": ["Ciao"]}),
    "html": (
        export_html,
        "out",
        html_translations,
        {"index.de.html": ["Hallo"], "index.it.html": ["Ciao"]},
    ),
    "xliff": (export_xliff, "out.xlf", xliff_translations, {"de": ["Hallo"], "it": ["Ciao"]}),
    "csv": (
        export_csv,
        "out.csv",
        csv_translations,
        {"target_de": ["Hallo"], "target_it": ["Ciao"]},
    ),
    "xlsx": (
        export_xlsx,
        "out.xlsx",
        xlsx_translations,
        {"target_de": ["Hallo"], "target_it": ["Ciao"]},
    ),
    "json": (
        export_json_i18n,
        "out",
        json_translations,
        {"de.json": {"a": "Hallo"}, "it.json": {"a": "Ciao"}},
    ),
}


@pytest.mark.parametrize("writer", WRITERS)
def test_a_locale_the_units_carry_is_exported(tmp_path, writer):
    export, name, read, expected = WRITERS[writer]
    export(document("it"), tmp_path / name)
    assert read(tmp_path / name) == expected


def streamed(doc):
    return StreamingStructure(
        source_locale=doc.source_locale,
        target_locale=None,
        items=iter(list(doc.data.items())),
        target_locales=doc.target_locales,
    )


@pytest.mark.parametrize("writer", WRITERS)
def test_a_locale_the_units_of_a_stream_carry_is_exported(tmp_path, writer):
    export, name, read, expected = WRITERS[writer]
    export(streamed(document("it")), tmp_path / name)
    assert read(tmp_path / name) == expected


@pytest.mark.parametrize("writer", WRITERS)
def test_an_unsafe_locale_of_the_units_of_a_stream_writes_nothing(tmp_path, writer):
    export, name, _read, _expected = WRITERS[writer]
    with pytest.raises(ValueError, match="^Unsafe target locale for ") as raised:
        export(streamed(document("../evil")), tmp_path / name)
    assert str(raised.value).endswith(": '../evil'")
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("locale", ["../evil", "a/b", "..", "x\x00y"])
@pytest.mark.parametrize("writer", WRITERS)
def test_an_unsafe_locale_of_the_units_writes_nothing(tmp_path, writer, locale):
    export, name, _read, _expected = WRITERS[writer]
    with pytest.raises(ValueError, match="^Unsafe target locale for ") as raised:
        export(document(locale), tmp_path / name)
    assert str(raised.value).endswith(": " + repr(locale))
    assert list(tmp_path.iterdir()) == []


def test_a_failed_catalogue_publishes_none_of_the_set(tmp_path, monkeypatch):
    out = tmp_path / "out"
    out.mkdir()
    (out / "de.po").write_text("old", encoding="utf-8")
    native = _nativeformat.PoLocaleCatalogues
    calls = []

    class SecondFails:
        """The set's catalogues, the second one failing as it is written."""

        def __init__(self, *args, **kwargs):
            self._catalogues = native(*args, **kwargs)

        def add_items(self, *args):
            return self._catalogues.add_items(*args)

        def write(self, index, target_path, descriptor, check):
            calls.append(target_path)
            if len(calls) == 2:
                raise OSError("disk full")
            return self._catalogues.write(index, target_path, descriptor, check)

    monkeypatch.setattr(_nativeformat, "PoLocaleCatalogues", SecondFails)
    with pytest.raises(OSError, match="disk full"):
        export_po(document("it"), out)
    assert len(calls) == 2
    assert sorted(p.name for p in out.iterdir()) == ["de.po"]
    assert (out / "de.po").read_text(encoding="utf-8") == "old"


def word_document(tmp_path, extra_locale):
    """A DOCX source of one paragraph, its unit translated for de and ``extra_locale``."""
    source = tmp_path / "source.docx"
    page = docx.Document()
    page.add_paragraph("Hello")
    page.save(source)
    doc = import_docx(source, "en", "de", progress=False)
    doc.target_locale = None
    doc.target_locales = ("de",)
    for unit in doc.data.values():
        unit.targets = {"de": TargetData("Hallo"), extra_locale: TargetData("Ciao")}
    return doc, source


def test_a_locale_the_units_carry_gets_its_docx_package(tmp_path):
    doc, source = word_document(tmp_path, "it")
    export_docx(doc, tmp_path / "out", source)
    found = {
        path.name: [p.text for p in docx.Document(path).paragraphs if p.text]
        for path in sorted((tmp_path / "out").iterdir())
    }
    assert found == {"de.docx": ["Hallo"], "it.docx": ["Ciao"]}


@pytest.mark.parametrize("locale", ["../evil", "a/b"])
def test_an_unsafe_locale_of_the_units_writes_no_docx_package(tmp_path, locale):
    doc, source = word_document(tmp_path, locale)
    with pytest.raises(OfficeReinsertionError, match="^Unsafe target locale for ") as raised:
        export_docx(doc, tmp_path / "out", source)
    assert str(raised.value).endswith(": " + repr(locale))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["source.docx"]


def test_a_failed_json_file_publishes_none_of_the_set(tmp_path, monkeypatch):
    out = tmp_path / "out"
    out.mkdir()
    (out / "de.json").write_text("old", encoding="utf-8")
    native = atomic.atomic_output_path
    calls = []

    def second_fails(path, *args, **kwargs):
        calls.append(path)
        if len(calls) == 2:
            raise OSError("disk full")
        return native(path, *args, **kwargs)

    monkeypatch.setattr(atomic, "atomic_output_path", second_fails)
    with pytest.raises(OSError, match="disk full"):
        export_json_i18n(document("it"), out)
    assert len(calls) == 2
    assert sorted(p.name for p in out.iterdir()) == ["de.json"]
    assert (out / "de.json").read_text(encoding="utf-8") == "old"


@pytest.mark.parametrize("unnamed", [True, False], ids=["unnamed", "without-unnamed-files"])
@pytest.mark.parametrize("writer", ["po", "html", "json"])
def test_a_set_replaces_its_files_keeping_their_modes(tmp_path, monkeypatch, writer, unnamed):
    """Files of a set are published under their names with 0666 less the umask, a replaced
    one with its own bits, and no staging folder stays, whether the files are written
    without a name or (where none can be made) named in the set's folder."""
    import os
    import stat

    from pavix._formats._shared import locale_outputs

    if not unnamed:
        monkeypatch.setattr(locale_outputs, "unnamed_file", lambda *arguments: None)
    export, name, read, expected = WRITERS[writer]
    out = tmp_path / name
    out.mkdir()
    replaced, new = sorted(expected)
    (out / replaced).write_text("old", encoding="utf-8")
    os.chmod(out / replaced, 0o640)
    previous = os.umask(0o022)
    try:
        export(document("it"), out)
    finally:
        os.umask(previous)
    assert read(out) == expected  # also: nothing but the set in the folder
    assert stat.S_IMODE((out / replaced).stat().st_mode) == 0o640
    assert stat.S_IMODE((out / new).stat().st_mode) == 0o644
