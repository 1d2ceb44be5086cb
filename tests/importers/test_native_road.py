"""The eager imports read, project and build each unit in one native pass, as the PO stream
does; the TMX and XLIFF readers still project the units they built, pair by pair. Both roads
must give the same units, in the same order, under every projection setting."""

from pathlib import Path

import pytest

from pavix.importers import _tmx, _xliff, import_po, import_tmx, import_xliff, stream_po
from pavix.importers._assembly import _project_materialized, _xliff_native_syntax
from pavix.parsers.interchange import try_native_materialize
from pavix.parsers.projection import _projection_options
from pavix.parsers.tmx.models import TmxParseMode
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]

DEFAULTS = dict(
    include_tags=False,
    tag_syntax=TagSyntax.NATIVE,
    unsupported_tags=UnsupportedTagPolicy.ERROR,
    runtime_placeholders=True,
    inline_placeholders=True,
    placeholder_syntaxes=None,
)

SETTINGS = {
    "defaults": {},
    "html tags": {"include_tags": True, "tag_syntax": TagSyntax.HTML},
    "xliff tags": {
        "include_tags": True,
        "tag_syntax": TagSyntax.XLIFF_12,
        "unsupported_tags": UnsupportedTagPolicy.PLACEHOLDER,
    },
    "inline only": {"runtime_placeholders": False},
    "runtime only": {"inline_placeholders": False},
    "nothing": {"runtime_placeholders": False, "inline_placeholders": False},
    "python-brace": {"placeholder_syntaxes": [PlaceholderSyntax.PYTHON_BRACE]},
    "named syntaxes": {"placeholder_syntaxes": ("c-printf", "python-brace")},
}

LOCAL_FILES = [
    HERE / "data" / "projection_cases.po",
    REPO / "demo" / "sample.de.po",
    *sorted((REPO / "tests" / "data").rglob("*.po")),
]


def catalogues(corpus):
    return [*LOCAL_FILES, *sorted((corpus / "po").glob("*.po"))]


def streamed(path, **settings):
    document = stream_po(str(path), **settings)
    return dict(document.items)


@pytest.mark.parametrize("setting", list(SETTINGS))
def test_the_fused_import_gives_the_units_of_the_pair_by_pair_road(corpus, setting):
    settings = SETTINGS[setting]
    for path in catalogues(corpus):
        expected = streamed(path, **settings)
        for progress in (True, False):
            got = import_po(str(path), progress=progress, **settings).data
            assert list(got) == list(expected), path
            assert got == expected, path


def interchange_files(corpus):
    local = sorted(p for p in (REPO / "tests").rglob("*") if p.suffix in (".tmx", ".xlf"))
    return [
        *local,
        *sorted((corpus / "tmx").glob("*.tmx")),
        *sorted((corpus / "xliff").glob("*.xlf")),
    ]


def projected_after_loading(path, settings):
    """The whole file loaded natively as read, then every unit projected as a second step."""
    options = _projection_options(**{**DEFAULTS, **settings})
    kind = "tmx" if path.suffix == ".tmx" else "xliff"
    document = try_native_materialize(str(path), kind)
    if document is None:
        return None
    native = TagSyntax.TMX_14 if kind == "tmx" else _xliff_native_syntax(document.extensions)
    return _project_materialized(document, options, native).data


@pytest.mark.parametrize("setting", [*SETTINGS, "unknown syntax"])
def test_the_fused_interchange_imports_give_the_units_of_loading_then_projecting(corpus, setting):
    settings = SETTINGS.get(setting, {"placeholder_syntaxes": ["python"]})
    compared = 0
    for path in interchange_files(corpus):
        importer = import_tmx if path.suffix == ".tmx" else import_xliff
        try:
            expected = projected_after_loading(path, settings)
        except ValueError as error:
            with pytest.raises(type(error)) as fused_error:
                importer(str(path), progress=False, **settings)
            assert str(fused_error.value) == str(error)
            continue
        if expected is None:
            continue  # a file the native loader declines takes the extractor's road
        got = importer(str(path), progress=False, **settings).data
        assert list(got) == list(expected), path
        assert got == expected, path
        compared += 1
    assert compared or setting == "unknown syntax"


def test_the_fixture_has_something_to_project():
    units = import_po(str(LOCAL_FILES[0]), progress=False).data
    assert sum(unit.tags is not None for unit in units.values()) >= 4
    # The second plural form and the repeated message keep ids of their own.
    assert len(units) == 8 and "%d file in %s[1]" in units


@pytest.mark.parametrize("progress", [True, False])
def test_bad_syntaxes_fail_at_the_first_unit_as_on_the_streamed_road(progress):
    path = str(LOCAL_FILES[0])
    with pytest.raises(ValueError) as streamed_error:
        streamed(path, placeholder_syntaxes=["python"])
    with pytest.raises(ValueError) as fused_error:
        import_po(path, progress=progress, placeholder_syntaxes=["python"])
    assert str(fused_error.value) == str(streamed_error.value)


@pytest.mark.parametrize("progress", [True, False])
def test_an_empty_catalogue_never_judges_the_syntaxes(tmp_path, progress):
    path = tmp_path / "empty.po"
    path.write_text('msgid ""\nmsgstr ""\n"Language: fr\\n"\n', encoding="utf-8")
    assert import_po(str(path), progress=progress, placeholder_syntaxes=["python"]).data == {}


DOCUMENT_FIELDS = (
    "source_locale",
    "target_locale",
    "target_locales",
    "source_language",
    "target_language",
    "target_languages",
    "export_origin",
    "export_timestamp",
    "extensions",
)


def read_by_extractors(path, settings):
    """The file as the unit-by-unit readers build it, with the caller's projection."""
    options = _projection_options(**{**DEFAULTS, **settings})
    if path.suffix == ".tmx":
        return _tmx._import_with_reader(str(path), None, None, None, TmxParseMode.FULL, options)
    return _xliff._import_with_reader(str(path), options)


@pytest.mark.parametrize("setting", ["defaults", "html tags", "xliff tags", "nothing"])
def test_the_native_road_gives_the_documents_of_the_extractors(corpus, setting):
    settings = SETTINGS[setting]
    native = 0
    for path in interchange_files(corpus):
        importer = import_tmx if path.suffix == ".tmx" else import_xliff
        try:
            extracted = read_by_extractors(path, settings)
        except ValueError as error:
            with pytest.raises(ValueError) as fused_error:
                importer(str(path), **settings)
            assert str(fused_error.value) == str(error), path
            continue
        for progress in (True, False):
            loaded = importer(str(path), progress=progress, **settings)
            assert list(loaded.data) == list(extracted.data), path
            assert loaded.data == extracted.data, path
            for field in DOCUMENT_FIELDS:
                assert getattr(loaded, field) == getattr(extracted, field), (path, field)
        native += (
            try_native_materialize(str(path), path.suffix[1:].replace("xlf", "xliff")) is not None
        )
    assert native
