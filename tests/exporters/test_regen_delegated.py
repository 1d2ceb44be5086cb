"""HTML and IDML regeneration hand their arguments to the writers of those formats, DOCX and
PPTX regeneration to the Office reinsertion: the original becomes the source document, the
output path the output, and the Office formats refuse a translation the package cannot hold."""

import asyncio
import inspect

import pytest

import pavix.parse.write.regen as facades
from pavix._formats._shared.office import backend
from pavix._formats.html import writer as html_writer
from pavix._formats.idml import writer as idml_writer
from pavix.data.structure import BaseStructure
from pavix.exporters import regen
from pavix.office.models import OfficeExportResult
from pavix.office.options import OfficeExportOptions

DOCUMENT, ORIGINAL, OUTPUT = BaseStructure("en", "de", {}), "original.bin", "output.bin"
OPTIONS = OfficeExportOptions()
WRITERS = {"html": html_writer, "idml": idml_writer}


def _run_entry(fmt, twin, options):
    """The result of the format's regeneration entry (by position) or its twin (by name)."""
    if twin:
        entry = getattr(regen, f"regen_{fmt}_async")
        return asyncio.run(entry(DOCUMENT, ORIGINAL, OUTPUT, **options))
    entry = getattr(regen, f"regen_{fmt}")
    return entry(document=DOCUMENT, original_filepath=ORIGINAL, output_path=OUTPUT, **options)


CASES = [
    # entry, keyword options of the entry, keyword arguments the writer's body receives
    ("html", {}, {"source_html": ORIGINAL, "resolve_placeholders": True}),
    (
        "html",
        {"resolve_placeholders": False},
        {"source_html": ORIGINAL, "resolve_placeholders": False},
    ),
    (
        "idml",
        {"resolve_placeholders": False},
        {"source_idml": ORIGINAL, "resolve_placeholders": False},
    ),
    # DOCX and PPTX: see OFFICE_CASES.
]


@pytest.mark.parametrize(("fmt", "options", "forwarded"), CASES)
@pytest.mark.parametrize("twin", [False, True])
def test_arguments_reach_the_writer(monkeypatch, fmt, options, forwarded, twin):
    calls = []

    def export(**arguments):
        calls.append(arguments)

    monkeypatch.setattr(WRITERS[fmt], "_export", export)
    result = _run_entry(fmt, twin, options)

    [arguments] = calls
    assert (arguments.pop("cancellation") is not None) is twin
    assert arguments == {"document": DOCUMENT, "filepath": OUTPUT, **forwarded}
    assert result is None


OFFICE_RESULT = OfficeExportResult(output_path=None, units_written=0)
OFFICE_CASES = [
    # entry, keyword options of the entry, (target locale, options, resolve_placeholders) the
    # reinsertion receives after the document, the output, the format and the original
    ("docx", {}, (None, None, True)),
    ("docx", {"target_locale": "de", "resolve_placeholders": False}, ("de", None, False)),
    ("pptx", {}, (None, None, True)),
    (
        "pptx",
        {"target_locale": "fr", "options": OPTIONS, "resolve_placeholders": False},
        ("fr", OPTIONS, False),
    ),
]


@pytest.mark.parametrize(("fmt", "options", "forwarded"), OFFICE_CASES)
@pytest.mark.parametrize("twin", [False, True])
def test_office_arguments_reach_the_reinsertion_with_its_refusal(
    monkeypatch, fmt, options, forwarded, twin
):
    calls = []
    signature = inspect.signature(backend._BACKEND.reinsert_unchecked)

    def reinsert(*args, **kwargs):
        calls.append(signature.bind(*args, **kwargs).arguments)
        return OFFICE_RESULT

    monkeypatch.setattr(backend._BACKEND, "reinsert_unchecked", reinsert)
    result = _run_entry(fmt, twin, options)

    assert result is OFFICE_RESULT
    [arguments] = calls
    locale, office_options, resolve = forwarded
    leading = ("document", "output", "file_format", "source_document", "target_locale", "options")
    assert tuple(arguments[name] for name in leading) == (
        DOCUMENT,
        OUTPUT,
        fmt,
        ORIGINAL,
        locale,
        office_options,
    )
    assert arguments["resolve_placeholders"] is resolve
    assert (arguments.get("_cancellation") is not None) is twin
    refusal = arguments["_refuse_unplaced"]
    # The refusal names the original and the unit that has no place.
    error = refusal("unit-7")
    assert isinstance(error, ValueError)
    assert str(error) == (
        f"{fmt.upper()} regeneration of {ORIGINAL!r}: the original has no place for the"
        " translation of unit 'unit-7'"
    )


def test_docx_regeneration_takes_no_options():
    with pytest.raises(TypeError):
        regen.regen_docx(DOCUMENT, ORIGINAL, OUTPUT, options=OPTIONS)


@pytest.mark.parametrize(
    ("fmt", "where", "name"),
    [
        ("html", html_writer, "_export"),
        ("idml", idml_writer, "_export"),
        ("docx", backend._BACKEND, "reinsert_unchecked"),
        ("pptx", backend._BACKEND, "reinsert_unchecked"),
    ],
)
def test_exporter_errors_pass_unchanged(monkeypatch, fmt, where, name):
    failure = ValueError(f"{fmt.upper()} export needs a selected target locale")

    def export(*args, **kwargs):
        raise failure

    monkeypatch.setattr(where, name, export, raising=False)
    with pytest.raises(ValueError) as raised:
        getattr(facades, fmt)(BaseStructure("en", "de", {}), ORIGINAL, OUTPUT)
    assert raised.value is failure
