"""The office import facade: sources, fingerprints, document metadata, laziness, backend
choice, and the import pipeline reaching it."""

from __future__ import annotations

import asyncio
import hashlib
import io
import tempfile

import pytest
from office_packages import PPTX_TYPES, docx_package, package, word_body, word_paragraph
from unnamed_files import unnamed_file_sizes

from pavix._formats._shared.office import backend, process
from pavix.importers import import_file, stream_file
from pavix.office import (
    OfficeImportOptions,
    OfficePackageError,
    OfficeUnsupportedPackageError,
    import_docx,
    import_docx_async,
    stream_docx,
    stream_pptx,
)

DOCX = docx_package(word_body(word_paragraph("One") + word_paragraph("Two")))
FINGERPRINT = "sha256:" + hashlib.sha256(DOCX).hexdigest()


@pytest.fixture
def private_temp(tmp_path, monkeypatch):
    folder = tmp_path / "temp"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


@pytest.fixture
def docx_path(tmp_path):
    path = tmp_path / "sample.docx"
    path.write_bytes(DOCX)
    return path


@pytest.mark.parametrize("kind", ["path", "str", "bytes", "stream"])
def test_every_source_kind_gives_the_same_fingerprint(kind, docx_path, private_temp):
    source = {
        "path": docx_path,
        "str": str(docx_path),
        "bytes": DOCX,
        "stream": io.BytesIO(DOCX),
    }[kind]
    document = import_docx(source, progress=False)
    assert document.extensions["office.source_fingerprint"] == FINGERPRINT
    assert all(
        unit.extensions["office.source_fingerprint"] == FINGERPRINT
        for unit in document.data.values()
    )
    assert ("source_file" in document.extensions) == (kind in {"path", "str"})
    assert not list(private_temp.iterdir())


def test_document_extensions(docx_path):
    document = import_docx(docx_path, progress=False)
    assert document.extensions == {
        "input_format": "docx",
        "office.worker_version": "python-fallback",
        "office.protocol_version": "1.0",
        "office.source_fingerprint": FINGERPRINT,
        "source_file": str(docx_path),
    }
    lazy = stream_docx(docx_path)
    assert lazy.extensions == {
        "input_format": "docx",
        "office.worker_version": "python-fallback",
        "office.protocol_version": "1.0",
        "source_file": str(docx_path),
    }
    lazy.items.close()
    assert "source_file" not in stream_docx(DOCX).extensions


def test_a_stream_reads_nothing_before_its_items(private_temp):
    document = stream_docx(b"not a package")
    assert not list(private_temp.iterdir())
    with pytest.raises(ValueError):
        next(iter(document.items))
    assert not list(private_temp.iterdir())


def test_closing_a_stream_early_removes_the_copy(private_temp):
    # The copy has no name (a killed process leaves nothing), and closing the stream closes it.
    before = set(unnamed_file_sizes())
    document = stream_docx(DOCX)
    items = iter(document.items)
    assert next(items)[0] == "docx:body:p/0"
    sizes = unnamed_file_sizes()
    assert {sizes[fd] for fd in set(sizes) - before} == {len(DOCX)}  # held by the reader too
    assert not list(private_temp.iterdir())
    items.close()
    assert set(unnamed_file_sizes()) - before == set()
    assert not list(private_temp.iterdir())


def test_the_native_shortcut_is_attached_without_a_progress_bar():
    plain = stream_docx(DOCX)
    assert plain.items._pavix_native_office is True
    plain.items.close()
    shown = stream_docx(DOCX, progress=True)
    assert getattr(shown.items, "_pavix_native_office", None) is None
    assert [unit_id for unit_id, _ in shown.items] == ["docx:body:p/0", "docx:body:p/1"]


def test_a_stream_of_a_deck_reads_as_the_eager_import_does():
    deck = package(
        {
            "[Content_Types].xml": PPTX_TYPES,
            "ppt/presentation.xml": "<p/>",
            "ppt/slides/slide1.xml": (
                '<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
                ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
                "<a:p><a:r><a:t>A</a:t></a:r></a:p><a:p><a:r><a:t>B</a:t></a:r></a:p></p:sld>"
            ),
        }
    )
    pairs = list(stream_pptx(deck).items)
    assert [(k, v.source) for k, v in pairs] == [
        ("pptx:slide/1:p/0", "A"),
        ("pptx:slide/1:p/1", "B"),
    ]
    assert pairs[0][1].next_context.source == "B"
    assert pairs[1][1].previous_context.unit_id == "pptx:slide/1:p/0"


def test_the_asynchronous_import_gives_the_same_units():
    async def collect():
        return [(unit_id, data.source) async for unit_id, data in import_docx_async(DOCX)]

    assert asyncio.run(collect()) == [("docx:body:p/0", "One"), ("docx:body:p/1", "Two")]


def test_an_unknown_format_fails_on_the_first_request():
    items = backend._BACKEND.extract(DOCX, "xlsx", "", None)
    with pytest.raises(OfficeUnsupportedPackageError, match="^Unsupported Office format: xlsx$"):
        next(items)


def test_options_reach_the_reader():
    options = OfficeImportOptions(max_unit_bytes=10)
    with pytest.raises(OfficePackageError, match="max_unit_bytes"):
        import_docx(DOCX, progress=False, options=options)


@pytest.mark.parametrize(
    ("value", "worker"),
    [("python", False), ("PYTHON", False), ("Python", False), (" python", True), ("", True)],
)
def test_backend_choice(monkeypatch, value, worker):
    monkeypatch.setattr(process, "worker_available", lambda: True)
    monkeypatch.setenv("PAVIX_OFFICE_BACKEND", value)
    assert backend._use_worker() is worker


def test_without_a_worker_the_built_in_reader_serves(monkeypatch):
    monkeypatch.delenv("PAVIX_OFFICE_BACKEND", raising=False)
    assert backend._use_worker() is False
    assert list(import_docx(DOCX, progress=False).data) == ["docx:body:p/0", "docx:body:p/1"]


@pytest.mark.parametrize(
    ("locale", "language"), [("pt_BR", "pt"), ("en-US", "en"), (None, None), ("", None), ("-x", "")]
)
def test_base_language(locale, language):
    assert backend._base_language(locale) == language


def test_the_import_pipeline_reaches_the_office_reader(docx_path):
    document = import_file(str(docx_path))
    assert {k: v.source for k, v in document.data.items()} == {
        "docx:body:p/0": "One",
        "docx:body:p/1": "Two",
    }
    lazy = stream_file(str(docx_path))
    assert [unit_id for unit_id, _ in lazy.items] == ["docx:body:p/0", "docx:body:p/1"]
