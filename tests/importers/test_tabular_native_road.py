"""The eager CSV, XLSX and JSON i18n imports read, project and build their units in native
batches; the streams still hand the reader's units out one by one through the projection.
Both roads must give the same documents (units in the same order, the same metadata) and the
same failures, under every projection setting, on every sheet and catalogue of the peers
corpus."""

import csv
import json

import openpyxl
import polib
import pytest
from peer_files import peer_files

from pavix._reading.assembly import _collect_items
from pavix.importers import (
    import_csv,
    import_json_i18n,
    import_xlsx,
    stream_csv,
    stream_json_i18n,
    stream_xlsx,
)
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

PROJECTIONS = {
    "defaults": {},
    "placeholders off": {"runtime_placeholders": False, "inline_placeholders": False},
    "html tags": {"include_tags": True, "tag_syntax": TagSyntax.HTML},
    "xliff tags": {
        "include_tags": True,
        "tag_syntax": TagSyntax.XLIFF_12,
        "unsupported_tags": UnsupportedTagPolicy.PLACEHOLDER,
    },
    "inline only": {"runtime_placeholders": False},
    "python-brace": {"placeholder_syntaxes": [PlaceholderSyntax.PYTHON_BRACE]},
    "python-brace tags": {
        "include_tags": True,
        "tag_syntax": TagSyntax.HTML,
        "placeholder_syntaxes": ["python-brace", "c-printf"],
    },
}

METADATA = (
    "source_locale",
    "target_locale",
    "target_locales",
    "format_version",
    "export_origin",
    "export_timestamp",
    "source_language",
    "target_language",
    "target_languages",
    "extensions",
)


def outcome(read, *args, **settings):
    """(metadata, unit ids, units) of the document ``read(*args, **settings)`` gives, or
    (error type, message) of its failure."""
    try:
        document = read(*args, **settings)
        if hasattr(document, "items"):
            data = _collect_items(document.items, "", False)
        else:
            data = document.data
    except Exception as error:  # the failure is compared between the roads
        return ("failed", type(error), str(error))
    return ({name: getattr(document, name) for name in METADATA}, list(data), data)


def assert_same_roads(eager, stream, path, options):
    for name, projection in PROJECTIONS.items():
        settings = {**options, **projection}
        expected = outcome(stream, str(path), **settings)
        got = outcome(eager, str(path), progress=False, **settings)
        assert got == expected, (path.name, name)


SHEET_OPTIONS = {
    "layout found": {},
    "header as data": {"include_header_as_data": True},
    "no header": {
        "header_mode": "absent",
        "source_column": "A",
        "target_column": "B",
        "id_column": "absent",
    },
    "targets by locale": {"target_locale": None, "source_locale": ""},
}


@pytest.mark.parametrize("options", list(SHEET_OPTIONS))
def test_eager_csv_import_gives_the_stream_documents(corpus, options):
    files = peer_files(corpus, "csv")
    assert len(files) >= 5
    for path in files:
        assert_same_roads(import_csv, stream_csv, path, SHEET_OPTIONS[options])


@pytest.mark.parametrize("options", list(SHEET_OPTIONS))
def test_eager_xlsx_import_gives_the_stream_documents(corpus, options):
    files = peer_files(corpus, "xlsx")
    assert len(files) >= 100
    for path in files:
        assert_same_roads(import_xlsx, stream_xlsx, path, SHEET_OPTIONS[options])


def real_text_files(corpus, folder):
    """A sheet (CSV and XLSX) and a catalogue of the corpus's PO texts, with their
    placeholders and markup; every tenth id repeats an earlier one."""
    pairs = []
    for path in sorted((corpus / "po").glob("*.po")):
        pairs.extend((e.msgid, e.msgstr) for e in polib.pofile(str(path)) if e.msgstr)
    pairs = pairs[:3000]
    assert len(pairs) > 500
    statuses = ["translated", "New", "", "reviewed ", "bogus"]
    rows = [
        [f"k{i - 5 if i % 10 == 9 else i}", source, target, statuses[i % 5], source[:9]]
        for i, (source, target) in enumerate(pairs)
    ]
    sheet = folder / "real.csv"
    with open(sheet, "w", encoding="utf-8", newline="") as out:
        csv.writer(out).writerows([["id", "en", "de", "status", "comment"], *rows])
    book = folder / "real.xlsx"
    workbook = openpyxl.Workbook()
    for row in [["id", "en", "de", "status", "comment"], *rows]:
        workbook.active.append(row)
    workbook.save(book)
    catalogue = {}
    for i, (source, _) in enumerate(pairs):
        catalogue.setdefault(f"s{i // 50}", {})[f"k{i % 50}"] = source
    source_file = folder / "en.json"
    source_file.write_text(json.dumps(catalogue), encoding="utf-8")
    targets = {
        section: {key: pairs[int(section[1:]) * 50 + int(key[1:])][1] for key in keys}
        for section, keys in catalogue.items()
    }
    target_file = folder / "de.json"
    target_file.write_text(json.dumps(targets), encoding="utf-8")
    return sheet, book, source_file, target_file


@pytest.mark.parametrize("options", ["layout found", "targets by locale"])
def test_eager_imports_give_the_stream_documents_on_real_texts(corpus, tmp_path, options):
    sheet, book, source_file, target_file = real_text_files(corpus, tmp_path)
    assert_same_roads(import_csv, stream_csv, sheet, SHEET_OPTIONS[options])
    assert_same_roads(import_xlsx, stream_xlsx, book, SHEET_OPTIONS[options])
    assert_same_roads(
        import_json_i18n, stream_json_i18n, source_file, {"target_filepath": str(target_file)}
    )
    assert_same_roads(import_json_i18n, stream_json_i18n, source_file, {})


def test_eager_imports_fail_where_the_streams_fail_on_real_texts(corpus, tmp_path):
    # A fault far into the file: the units of the batches before it are built first.
    sheet, _, source_file, _ = real_text_files(corpus, tmp_path)
    broken_sheet = tmp_path / "broken.csv"
    content = sheet.read_bytes()
    broken_sheet.write_bytes(content[: len(content) * 2 // 3] + b"\xff\n" + content[-200:])
    broken_catalogue = tmp_path / "broken.json"
    text = source_file.read_text(encoding="utf-8")
    broken_catalogue.write_text(text[: len(text) * 2 // 3] + '"x" "y"}}', encoding="utf-8")
    for eager, stream, path in [
        (import_csv, stream_csv, broken_sheet),
        (import_json_i18n, stream_json_i18n, broken_catalogue),
    ]:
        failure = outcome(eager, str(path), progress=False)
        assert failure[0] == "failed"
        assert_same_roads(eager, stream, path, {})


def json_catalogues(corpus, folder):
    """Every peer catalogue three ways: alone; as the source of a target file (itself, as
    "de"); and as both roots of a multilingual file."""
    cases = []
    for path in peer_files(corpus, "json"):
        cases.append((path, {}))
        cases.append((path, {"target_locale": "de", "target_filepath": str(path)}))
        try:
            content = json.loads(path.read_text(encoding="utf-8"))
        except ValueError:
            continue
        both = folder / (path.stem + ".multi.json")
        both.write_text(json.dumps({"en": content, "de-DE": content}), encoding="utf-8")
        cases.append((both, {}))
        cases.append((both, {"target_locale": "de-DE"}))
    return cases


def test_eager_json_i18n_import_gives_the_stream_documents(corpus, tmp_path):
    cases = json_catalogues(corpus, tmp_path)
    assert len(cases) >= 40
    for path, options in cases:
        assert_same_roads(import_json_i18n, stream_json_i18n, path, options)


def _sample_files(folder):
    """A small sheet and catalogue of real shape: ids, placeholders, a repeated id."""
    sheet = folder / "texts.csv"
    with open(sheet, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["id", "en", "de", "status"])
        writer.writerows(
            [
                ["a", "Hello %s", "Hallo %s", "translated"],
                ["b", "{count} files", "{count} Dateien", "new"],
                ["a", "Again", "", ""],
            ]
        )
    book = folder / "texts.xlsx"
    workbook = openpyxl.Workbook()
    with open(sheet, encoding="utf-8", newline="") as rows:
        for row in csv.reader(rows):
            workbook.active.append(row)
    workbook.save(book)
    catalogue = folder / "en.json"
    catalogue.write_text(json.dumps({"menu": {"open": "Open %s", "n": "{n} items"}}))
    return {"csv": sheet, "xlsx": book, "json_i18n": catalogue}


# Per format: the pair-by-pair generator the eager import must not take, the import, its
# bar, the rows or leaves counted, the ids of the document (the first with a placeholder,
# its source starting as below; a repeated row merges into the first).
EAGER_ROADS = {
    "csv": (
        "pavix._formats._shared.sheet.SheetExtractor._read",
        import_csv,
        "Parsing CSV",
        3,
        "ab",
        "Hello ",
    ),
    "xlsx": (
        "pavix._formats._shared.sheet.SheetExtractor._read",
        import_xlsx,
        "Parsing XLSX",
        3,
        "ab",
        "Hello ",
    ),
    "json_i18n": (
        "pavix.parsers.json_i18n.extraction.JsonI18nExtractor._raw_items",
        import_json_i18n,
        "Parsing JSON",
        2,
        ["menu.open", "menu.n"],
        "Open ",
    ),
}


@pytest.mark.parametrize("kind", list(EAGER_ROADS))
def test_eager_import_takes_no_pair_by_pair_road_and_counts_its_units(
    kind, tmp_path, monkeypatch, bars
):
    path = _sample_files(tmp_path)[kind]
    generator, function, desc, counted, ids, first_source = EAGER_ROADS[kind]

    def refused(*args, **kwargs):
        raise AssertionError("a pair-by-pair road was taken")

    monkeypatch.setattr(generator, refused)
    monkeypatch.setattr("pavix._formats._shared.reading._collect_items", refused)
    document = function(str(path))
    assert [(bar.desc, bar.n, bar.closed) for bar in bars] == [(desc, counted, True)]
    assert list(document.data) == list(ids)
    first = document.data[ids[0]]
    assert first.source.startswith(first_source)
    assert first.tags is not None  # its placeholder was projected


def test_lone_surrogates_of_a_catalogue_are_kept_under_the_default_projection(tmp_path):
    # The interpreter's decoder keeps a lone surrogate escape as it is; so does the import,
    # also where placeholders are projected.
    text = '{"a\\ud800": "x\\udc00y %s", "b": {"c": "\\udbff"}}'
    path = tmp_path / "en.json"
    path.write_text(text, encoding="ascii")
    expected = json.loads(text)
    for settings in PROJECTIONS.values():
        units = import_json_i18n(str(path), progress=False, **settings).data
        assert list(units) == ["a\ud800", "b.c"]
        assert units["b.c"].source == expected["b"]["c"]
        assert units["a\ud800"].source.startswith("x\udc00y ")
    raw = import_json_i18n(str(path), progress=False, **PROJECTIONS["placeholders off"]).data
    assert raw["a\ud800"].source == expected["a\ud800"]
    projected = import_json_i18n(str(path), progress=False).data["a\ud800"]
    assert projected.tags is not None
