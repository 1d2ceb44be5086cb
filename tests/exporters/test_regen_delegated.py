"""HTML, IDML, DOCX and PPTX regeneration hand their arguments to the exporters of those
formats: the original becomes the exporter's source document, the output path its output."""

import asyncio

import pytest

import pavix.exporters
import pavix.parse.write.regen as facades
from pavix.data.structure import BaseStructure
from pavix.exporters import regen

DOCUMENT, ORIGINAL, OUTPUT, OPTIONS = object(), "original.bin", "output.bin", object()
RESULT = object()


def _recorder(calls, result):
    def export(*args, **kwargs):
        calls.append((args, kwargs))
        return result

    async def export_async(*args, **kwargs):
        calls.append((args, kwargs))
        return result

    return export, export_async


CASES = [
    # entry, exporter, keyword options of the entry, keyword arguments the exporter receives
    (
        "html",
        "export_html",
        {},
        {"source_html": ORIGINAL, "resolve_placeholders": True},
    ),
    (
        "html",
        "export_html",
        {"resolve_placeholders": False},
        {"source_html": ORIGINAL, "resolve_placeholders": False},
    ),
    (
        "idml",
        "export_idml",
        {"resolve_placeholders": False},
        {"source_idml": ORIGINAL, "resolve_placeholders": False},
    ),
    (
        "docx",
        "export_docx",
        {},
        {"source_docx": ORIGINAL, "target_locale": None, "resolve_placeholders": True},
    ),
    (
        "docx",
        "export_docx",
        {"target_locale": "de", "resolve_placeholders": False},
        {"source_docx": ORIGINAL, "target_locale": "de", "resolve_placeholders": False},
    ),
    (
        "pptx",
        "export_pptx",
        {},
        {
            "source_pptx": ORIGINAL,
            "target_locale": None,
            "options": None,
            "resolve_placeholders": True,
        },
    ),
    (
        "pptx",
        "export_pptx",
        {"target_locale": "fr", "options": OPTIONS, "resolve_placeholders": False},
        {
            "source_pptx": ORIGINAL,
            "target_locale": "fr",
            "options": OPTIONS,
            "resolve_placeholders": False,
        },
    ),
]


@pytest.mark.parametrize(("fmt", "exporter", "options", "forwarded"), CASES)
@pytest.mark.parametrize("twin", [False, True])
def test_arguments_reach_the_exporter(monkeypatch, fmt, exporter, options, forwarded, twin):
    calls = []
    export, export_async = _recorder(calls, RESULT)
    monkeypatch.setattr(pavix.exporters, exporter, export, raising=False)
    monkeypatch.setattr(pavix.exporters, exporter + "_async", export_async, raising=False)
    office = fmt in ("docx", "pptx")

    if twin:
        entry = getattr(regen, f"regen_{fmt}_async")
        result = asyncio.run(entry(DOCUMENT, ORIGINAL, OUTPUT, **options))
    else:
        entry = getattr(regen, f"regen_{fmt}")
        result = entry(document=DOCUMENT, original_filepath=ORIGINAL, output_path=OUTPUT, **options)

    assert calls == [((DOCUMENT, OUTPUT), forwarded)]
    assert result is (RESULT if office else None)


def test_docx_regeneration_takes_no_options():
    with pytest.raises(TypeError):
        regen.regen_docx(DOCUMENT, ORIGINAL, OUTPUT, options=OPTIONS)


@pytest.mark.parametrize("fmt", ["html", "idml", "docx", "pptx"])
def test_exporter_errors_pass_unchanged(monkeypatch, fmt):
    failure = ValueError(f"{fmt.upper()} export needs a selected target locale")

    def export(*args, **kwargs):
        raise failure

    monkeypatch.setattr(pavix.exporters, f"export_{fmt}", export, raising=False)
    with pytest.raises(ValueError) as raised:
        getattr(facades, fmt)(BaseStructure("en", "de", {}), ORIGINAL, OUTPUT)
    assert raised.value is failure
