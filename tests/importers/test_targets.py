"""Several target languages: PO catalogues joined into one document, sheets split by locale."""

import pytest
from importer_doubles import SheetReader

from pavix import importers
from pavix.data.structure import Comment, Data, Meta, Plural, TranslationStatus
from pavix.types.content import TagSyntax


def po(entries, language=None):
    header = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
    if language:
        header += f'"Language: {language}\\n"\n'
    body = "".join(f'\nmsgid "{msgid}"\nmsgstr "{msgstr}"\n' for msgid, msgstr in entries)
    return header + body


@pytest.fixture
def catalogues(tmp_path):
    source = tmp_path / "messages.pot"
    source.write_text(po([("Hello", ""), ("Bye", "")]), encoding="utf-8")
    de = tmp_path / "de.po"
    de.write_text(po([("Hello", "Hallo"), ("Only in de", "Nur deutsch")], "de"), encoding="utf-8")
    pt = tmp_path / "pt_BR.po"
    pt.write_text(po([("Hello", "Olá"), ("Only in de", "Só")], "pt_BR"), encoding="utf-8")
    return str(source), str(de), str(pt)


def texts(unit):
    return {locale: target.text for locale, target in unit.targets.items()}


def test_target_catalogues_join_the_source_by_unit_id(bridge, catalogues):
    source, de, pt = catalogues
    document = importers.import_po_targets(source, {"de": de, "pt_BR": pt}, "en", progress=False)
    by_source = {unit.source: unit for unit in document.data.values()}
    assert texts(by_source["Hello"]) == {"de": "Hallo", "pt_BR": "Olá"}
    assert texts(by_source["Bye"]) == {}
    assert texts(by_source["Only in de"]) == {"de": "Nur deutsch", "pt_BR": "Só"}
    assert list(by_source)[-1] == "Only in de"  # added at the end, once
    assert document.target_locale is None and document.target_language is None
    assert document.target_locales == ("de", "pt_BR")
    assert document.target_languages == ("de", "pt")


@pytest.mark.parametrize(
    ("keywords", "expected"),
    [({}, ["Parsing PO"] * 3), ({"progress": True}, ["Parsing PO"] * 3), ({"progress": False}, [])],
    ids=["default", "progress", "no-progress"],
)
def test_each_catalogue_shows_its_own_bar(bridge, catalogues, bars, keywords, expected):
    source, de, pt = catalogues
    importers.import_po_targets(source, {"de": de, "pt_BR": pt}, **keywords)
    assert [bar.desc for bar in bars] == expected


def test_no_target_catalogue_gives_the_source_document(bridge, catalogues):
    source, _, _ = catalogues
    document = importers.import_po_targets(source, {}, progress=False)
    assert (document.target_locale, document.target_language) == (None, None)
    assert document.target_locales == () and document.target_languages == ()
    assert [unit.source for unit in document.data.values()] == ["Hello", "Bye"]


def test_target_unit_as_target():
    unit = Data(
        source="s",
        target="t",
        status=TranslationStatus.REVIEWED,
        plural=Plural(variant="one"),
        meta=Meta(usage_count=2),
        comments=[Comment(context="c")],
        extensions={"k": "v"},
    )
    target = importers.target_unit_as_target(unit)
    assert (target.text, target.status, target.tags) == ("t", TranslationStatus.REVIEWED, None)
    assert target.plural is unit.plural and target.meta is unit.meta
    target.comments.append(Comment(context="new"))
    target.extensions["x"] = "y"
    assert len(unit.comments) == 1 and unit.extensions == {"k": "v"}


@pytest.fixture
def sheet(fake_module, monkeypatch):
    SheetReader.instances.clear()
    calls = []

    def build_import_options(**choices):
        calls.append(choices)
        return choices

    monkeypatch.setattr("pavix._formats.csv.importing.import_options", build_import_options)
    monkeypatch.setattr("pavix._formats.xlsx.importing.import_options", build_import_options)
    fake_module("pavix._formats.csv.reader", CsvExtractor=SheetReader)
    fake_module("pavix._formats.xlsx.reader", XlsxExtractor=SheetReader)
    return calls


@pytest.mark.parametrize(
    ("function", "desc", "sheet_choices"),
    [
        (importers.import_csv_targets, "Parsing CSV", {}),
        (importers.import_xlsx_targets, "Parsing XLSX", {"sheet_name": "", "sheet_index": 0}),
    ],
)
def test_a_sheet_splits_into_one_document_per_target_locale(
    sheet, bars, function, desc, sheet_choices
):
    documents = function("sheet", "en")
    (reader,) = SheetReader.instances
    assert reader.target_locale is None
    # No one target column: each target column is read.
    assert sheet[0]["target_column"] == "auto" and set(sheet_choices) <= set(sheet[0])
    assert list(documents) == ["de", "fr"]
    de, fr = documents["de"], documents["fr"]
    assert list(de.data) == ["r1", "r2"] and list(fr.data) == ["r1", "r2"]
    # Row 3 repeats r1 for de: merged before projection, its extension kept.
    assert de.data["r1"].extensions == {"extra": "x"} and de.data["r1"].target == "Eins"
    assert (de.target_locale, de.target_locales, de.target_language) == ("de", ("de",), "de")
    assert de.extensions == reader.extensions and de.extensions is not fr.extensions
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [(desc, 3, True)]  # rows


def test_a_sheet_without_rows_gives_empty_documents(sheet, monkeypatch):
    monkeypatch.setattr(
        SheetReader, "extract_target_rows", lambda self: (self._read_header(), iter(()))[1]
    )
    documents = importers.import_csv_targets("sheet", progress=False)
    assert {locale: document.data for locale, document in documents.items()} == {"de": {}, "fr": {}}


def test_sheet_units_are_projected_from_html(sheet, monkeypatch):
    rows = [{"de": ("p", Data(source="<b>Hi</b> %s", target="<b>Hallo</b> %s"))}]

    def extract_target_rows(self):
        self._read_header()
        return iter(rows)

    monkeypatch.setattr(SheetReader, "extract_target_rows", extract_target_rows)
    documents = importers.import_csv_targets(
        "sheet", progress=False, include_tags=True, tag_syntax=TagSyntax.HTML
    )
    unit = documents["de"].data["p"]
    # The placeholder became an inline code; the text runs were written as HTML text.
    assert unit.tags is not None and unit.source.startswith("&lt;b&gt;Hi")
    assert documents["fr"].data == {}
