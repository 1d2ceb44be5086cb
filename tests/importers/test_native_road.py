"""The eager PO import reads, projects and builds each unit in one native pass; the streamed
import still projects the units the reader built, pair by pair. Both must give the same
units, in the same order, under every projection setting."""

from pathlib import Path

import pytest

from pavix.importers import import_po, stream_po
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]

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
