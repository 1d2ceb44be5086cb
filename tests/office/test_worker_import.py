"""DOCX import through the stand-in worker beside the built-in reader: the stand-in answers
with the paragraphs python-docx reads, and both roads give the same units, except for the
adjacent context and the fingerprint, which the eager worker road takes from the worker."""

from __future__ import annotations

import asyncio
import hashlib
import os

import docx
import pytest
from office_worker_standin import standin_session

from pavix.office import (
    OfficeExportOptions,
    OfficeImportOptions,
    OfficeWorkerError,
    export_docx,
    import_docx,
    import_docx_async,
    stream_docx,
)
from pavix.office.process import reinsert_with_worker


@pytest.fixture
def standin(tmp_path, monkeypatch):
    yield from standin_session(tmp_path, monkeypatch)


@pytest.fixture
def document(tmp_path):
    made = docx.Document()
    for text in ["First paragraph", "", "Second – with ünïcode", "   ", "Third"]:
        made.add_paragraph(text)
    path = tmp_path / "letter.docx"
    made.save(path)
    return path


def worker_units(path):
    """The units the worker reports: python-docx's non-blank paragraphs, numbered as the
    built-in reader numbers them (every paragraph counts)."""
    return [
        {
            "required": {"unit_id": f"docx:body:p/{index}", "source": paragraph.text},
            "optional": {"extensions": {"office.part": "word/document.xml"}},
        }
        for index, paragraph in enumerate(docx.Document(path).paragraphs)
        if paragraph.text.strip()
    ]


def built_in(monkeypatch, call):
    monkeypatch.setenv("PAVIX_OFFICE_BACKEND", "python")
    try:
        return call()
    finally:
        monkeypatch.delenv("PAVIX_OFFICE_BACKEND")


def summary(data):
    return {unit_id: (unit.source, unit.status) for unit_id, unit in data}


def contexts(data):
    return {unit_id: (unit.previous_context, unit.next_context) for unit_id, unit in data}


def test_eager_import_matches_the_built_in_reader(standin, document, monkeypatch):
    standin.units(worker_units(document))
    through_worker = import_docx(document, progress=False)
    reference = built_in(monkeypatch, lambda: import_docx(document, progress=False))
    assert summary(through_worker.data.items()) == summary(reference.data.items())
    assert len(through_worker.data) == 3
    # The eager worker road adds no context and reports the worker's fingerprint.
    assert all(pair == (None, None) for pair in contexts(through_worker.data.items()).values())
    assert through_worker.extensions["office.source_fingerprint"] == "sha256:standin"
    digest = "sha256:" + hashlib.sha256(document.read_bytes()).hexdigest()
    assert reference.extensions["office.source_fingerprint"] == digest
    assert [frame["type"] for frame in standin.frames()] == [1, 3]


def test_streaming_import_matches_the_built_in_reader(standin, document, monkeypatch):
    standin.units(worker_units(document))
    through_worker = list(stream_docx(document).items)
    reference = built_in(monkeypatch, lambda: list(stream_docx(document).items))
    assert summary(through_worker) == summary(reference)
    assert contexts(through_worker) == contexts(reference)
    digest = "sha256:" + hashlib.sha256(document.read_bytes()).hexdigest()
    assert {unit.extensions["office.source_fingerprint"] for _, unit in through_worker} == {digest}


def test_asynchronous_import_goes_through_the_worker(standin, document):
    standin.units(worker_units(document))

    async def collect():
        return [unit_id async for unit_id, _ in import_docx_async(document)]

    assert asyncio.run(collect()) == ["docx:body:p/0", "docx:body:p/2", "docx:body:p/4"]
    assert len(standin.starts()) == 1


def test_the_options_reach_the_worker_and_a_worker_failure_is_final(standin, document):
    standin.reply([{"type": 21, "payload": {"required": {"message": "Encrypted package"}}}])
    with pytest.raises(OfficeWorkerError, match="^Encrypted package$"):
        import_docx(document, progress=False, options=OfficeImportOptions(include_comments=False))
    request = standin.frames()[1]["payload"]["required"]
    assert request["options"]["include_comments"] is False
    assert request["format"] == "docx" and request["source_path"] == str(document)


def test_a_byte_source_reaches_the_worker_as_a_file(standin, document):
    standin.units(worker_units(document))
    imported = import_docx(document.read_bytes(), progress=False)
    assert len(imported.data) == 3
    # A path that opens the unnamed copy of the bytes: the copy leaves nothing behind.
    sent = standin.frames()[1]["payload"]["required"]["source_path"]
    assert sent.startswith(f"/proc/{os.getpid()}/fd/") and sent != str(document)


def test_a_built_in_import_reinserted_through_the_worker(standin, document, tmp_path, monkeypatch):
    imported = built_in(monkeypatch, lambda: import_docx(document, progress=False))
    for unit in imported.data.values():
        unit.target = unit.source.upper()
    output = tmp_path / "translated.docx"
    outcome = reinsert_with_worker(
        document, output, "docx", imported.data, None, OfficeExportOptions()
    )
    sent = [frame["payload"] for frame in standin.frames() if frame["type"] == 5]
    assert [payload["required"]["unit_id"] for payload in sent] == list(imported.data)
    assert [payload["required"]["target"] for payload in sent] == [
        unit.source.upper() for unit in imported.data.values()
    ]
    assert sent[0]["optional"]["extensions"] == dict(next(iter(imported.data.values())).extensions)
    assert outcome.units_written == len(imported.data) == 3
    assert outcome.output_bytes == output.stat().st_size == document.stat().st_size


@pytest.mark.parametrize("backend, worker_frames", [(None, True), ("python", False)])
def test_export_docx_goes_through_the_worker_unless_the_built_in_backend_is_chosen(
    standin, document, tmp_path, monkeypatch, backend, worker_frames
):
    imported = built_in(monkeypatch, lambda: import_docx(document, progress=False))
    for unit in imported.data.values():
        unit.target = unit.source.upper()
    if backend is not None:
        monkeypatch.setenv("PAVIX_OFFICE_BACKEND", backend)
    output = tmp_path / "translated.docx"
    outcome = export_docx(imported, output, source_docx=document)
    sent = [frame["payload"]["required"] for frame in standin.frames() if frame["type"] == 5]
    if worker_frames:
        # The stand-in copies the package unchanged; what matters is what it was sent.
        assert [(item["unit_id"], item["target"]) for item in sent] == [
            (unit_id, unit.source.upper()) for unit_id, unit in imported.data.items()
        ]
    else:
        assert sent == []
        assert [p.text for p in docx.Document(output).paragraphs if p.text.strip()] == [
            unit.source.upper() for unit in imported.data.values()
        ]
    assert outcome.units_written == len(imported.data)


def test_a_second_request_beside_an_open_stream_on_its_thread_is_refused(standin, document):
    standin.units(worker_units(document))
    stream = stream_docx(document).items
    first = next(iter(stream))
    assert first[0] == "docx:body:p/0"
    with pytest.raises(RuntimeError) as caught:
        import_docx(document, progress=False)
    assert "open office worker stream on this thread" in str(caught.value)
    assert [unit_id for unit_id, _ in stream] == ["docx:body:p/2", "docx:body:p/4"]
    # Read to its end, the stream has let the worker go.
    assert len(import_docx(document, progress=False).data) == 3


def test_another_thread_waits_for_an_open_stream(standin, document):
    import threading

    standin.units(worker_units(document))
    stream = iter(stream_docx(document).items)
    next(stream)
    outcome = []
    other = threading.Thread(target=lambda: outcome.append(import_docx(document, progress=False)))
    other.start()
    other.join(0.5)
    assert other.is_alive() and outcome == []  # it waits; it is not refused
    stream.close()
    other.join(30)
    assert len(outcome[0].data) == 3


def _units_bytes(units) -> int:
    return sum(
        len(unit["required"]["unit_id"].encode()) + len(unit["required"]["source"].encode())
        for unit in units
    )


@pytest.mark.parametrize("road", ["eager", "stream"])
@pytest.mark.parametrize(
    ("limit", "exact", "message"),
    [
        (
            "max_uncompressed_bytes",
            lambda units: _units_bytes(units),
            "Office worker units exceed max_uncompressed_bytes",
        ),
        (
            "max_text_unit_chars",
            lambda units: max(len(unit["required"]["source"]) for unit in units),
            "Office worker unit exceeds max_text_unit_chars: docx:body:p/2",
        ),
    ],
)
def test_the_reader_limits_bound_the_workers_units(standin, document, road, limit, exact, message):
    units = worker_units(document)
    standin.units(units)

    def read(value):
        options = OfficeImportOptions(**{limit: value})
        if road == "eager":
            return list(import_docx(document, progress=False, options=options).data)
        return [unit_id for unit_id, _ in stream_docx(document, options=options).items]

    assert len(read(exact(units))) == 3  # inclusive
    with pytest.raises(OfficeWorkerError) as caught:
        read(exact(units) - 1)
    assert str(caught.value).startswith(message)
