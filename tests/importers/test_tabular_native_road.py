"""The eager CSV, XLSX and JSON i18n imports read, project and build their units in native
batches; the streams still hand the reader's units out one by one through the projection.
Both roads must give the same documents (units in the same order, the same metadata) and the
same failures, under every projection setting, on every sheet and catalogue of the peers
corpus."""

import json

import pytest
from peer_files import peer_files

from pavix.importers import (
    import_csv,
    import_json_i18n,
    import_xlsx,
    stream_csv,
    stream_json_i18n,
    stream_xlsx,
)
from pavix.importers._assembly import _collect_items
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
    except Exception as error:  # the failure is compared between the roads
        return ("failed", type(error), str(error))
    if hasattr(document, "items"):
        data = _collect_items(document.items, "", False)
    else:
        data = document.data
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
