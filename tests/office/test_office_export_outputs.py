"""Where office exports put their packages: one file replaced whole, a byte sink fed in
chunks, or one package per target locale committed all at once; failures and cancellations
leave what was there before."""

from __future__ import annotations

import asyncio
import errno
import io
import os
import threading
import zipfile

import pytest
from office_packages import docx_package, word_body, word_paragraph

from pavix._formats._shared.office.rewrite import _validate_written_package
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.io.atomic import AsyncExportCancelled
from pavix.office import (
    MissingTranslationPolicy,
    OfficeExportOptions,
    OfficeReinsertionError,
    OfficeValidationError,
    export_docx,
    export_docx_async,
    import_docx,
)

SOURCE = docx_package(word_body(word_paragraph("Hello") + word_paragraph("World")))


@pytest.fixture
def source(tmp_path):
    path = tmp_path / "source.docx"
    path.write_bytes(SOURCE)
    return path


def _texts(data: bytes) -> list[str]:
    return [u.source for u in import_docx(data, progress=False).data.values()]


def multi_target(source, locales=("de", "fr"), missing: str | None = None) -> BaseStructure:
    """Every unit with a target per locale ("<locale>:<source>"), except for `missing`."""
    document = import_docx(source, "en", progress=False)
    for unit in document.data.values():
        for locale in locales:
            if locale != missing:
                unit.targets[locale] = TargetData(text=f"{locale}:{unit.source}")
    document.target_locales = tuple(locales)
    return document


def test_single_output_replaces_the_file_and_leaves_no_temporary(source, tmp_path):
    output = tmp_path / "out" / "report.docx"
    output.parent.mkdir()
    output.write_bytes(b"old")
    document = import_docx(source, "en", progress=False)
    for unit in document.data.values():
        unit.target = unit.source.upper()
    result = export_docx(document, output)
    assert _texts(output.read_bytes()) == ["HELLO", "WORLD"]
    assert result.output_path == output
    assert os.listdir(output.parent) == ["report.docx"]


def test_failed_rewrite_leaves_the_old_output(source, tmp_path):
    output = tmp_path / "report.docx"
    output.write_bytes(b"old")
    document = import_docx(source, "en", progress=False)
    options = OfficeExportOptions(missing_translation_policy=MissingTranslationPolicy.ERROR)
    with pytest.raises(OfficeReinsertionError, match="^Missing translation for docx:body:p/0$"):
        export_docx(document, output, options=options)
    assert output.read_bytes() == b"old"
    assert sorted(os.listdir(tmp_path)) == ["report.docx", "source.docx"]


def test_a_scratch_file_the_rewriter_cannot_open_raises_the_platforms_error_naming_it(
    source, tmp_path, monkeypatch
):
    from pavix._formats._shared.office import rewrite

    absent = tmp_path / "absent" / "scratch.docx"
    monkeypatch.setattr(rewrite, "reopenable_path", lambda stream: str(absent))
    document = import_docx(source, "en", progress=False)
    for unit in document.data.values():
        unit.target = unit.source.upper()
    with pytest.raises(FileNotFoundError) as raised:
        export_docx(document, tmp_path / "report.docx")
    assert raised.value.errno == errno.ENOENT
    assert raised.value.strerror == f"{os.strerror(errno.ENOENT)}: '{absent}'"


class Trickle(io.RawIOBase):
    """A sink that takes at most `step` bytes a call, or nothing at all with step 0."""

    def __init__(self, step: int) -> None:
        self.step = step
        self.received = bytearray()

    def writable(self) -> bool:
        return True

    def write(self, data) -> int:
        taken = bytes(data[: self.step])
        self.received += taken
        return len(taken)


def test_byte_sink_receives_the_whole_package_in_short_writes(source, tmp_path, monkeypatch):
    monkeypatch.setenv("TMPDIR", str(tmp_path / "scratch"))
    (tmp_path / "scratch").mkdir()
    import tempfile

    monkeypatch.setattr(tempfile, "tempdir", None)
    document = import_docx(source, "en", progress=False)
    document.data["docx:body:p/1"].target = "Welt"
    sink = Trickle(10)
    result = export_docx(document, sink)
    assert result.output_path is None
    assert result.output_bytes == len(sink.received)
    assert _texts(bytes(sink.received)) == ["Hello", "Welt"]
    # The temporary package is gone, and the spool with it.
    assert os.listdir(tmp_path / "scratch") == []


def test_sink_that_stops_accepting_fails(source):
    document = import_docx(source, "en", progress=False)
    with pytest.raises(OfficeReinsertionError, match="^Office output sink stopped accepting data$"):
        export_docx(document, Trickle(0))


def test_multi_target_document_needs_a_locale_for_one_package(source, tmp_path):
    document = multi_target(source)
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(document, tmp_path / "out.docx")
    assert str(caught.value) == (
        "DOCX export needs a selected target locale for a single output path "
        f"({str(tmp_path / 'out.docx')!r}): pass "
        "target_locale as one of 'de', 'fr', or give a folder path without a suffix to write "
        "one file per locale"
    )
    # A byte sink holds one package too: refused the same way, not filled with legacy targets.
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(document, io.BytesIO())
    assert str(caught.value) == (
        "DOCX export needs a selected target locale for a single output path: pass "
        "target_locale as one of 'de', 'fr', or give a folder path without a suffix to write "
        "one file per locale"
    )
    assert sorted(os.listdir(tmp_path)) == ["source.docx"]


@pytest.mark.parametrize(
    ("locale", "texts"),
    [("fr", ["fr:Hello", "fr:World"]), ("es", ["Hello", "World"]), ("", ["Hello", "World"])],
)
def test_requested_locale_gives_one_package(source, tmp_path, locale, texts):
    output = tmp_path / "one.docx"
    export_docx(multi_target(source), output, target_locale=locale)
    assert _texts(output.read_bytes()) == texts


def test_streaming_document_uses_the_requested_locale(source, tmp_path):
    document = multi_target(source)
    streaming = StreamingStructure(
        source_locale="en",
        target_locale=None,
        target_locales=("de", "fr"),
        items=iter(list(document.data.items())),
        extensions=dict(document.extensions),
    )
    export_docx(streaming, tmp_path / "one.docx", target_locale="de")
    assert _texts((tmp_path / "one.docx").read_bytes()) == ["de:Hello", "de:World"]


def test_one_package_per_locale_into_a_new_directory(source, tmp_path):
    output = tmp_path / "translated"
    result = export_docx(multi_target(source), output)
    assert sorted(os.listdir(output)) == ["de.docx", "fr.docx"]
    assert _texts((output / "de.docx").read_bytes()) == ["de:Hello", "de:World"]
    assert _texts((output / "fr.docx").read_bytes()) == ["fr:Hello", "fr:World"]
    assert result.units_written == 4
    assert result.output_path == output
    assert result.output_bytes == sum(p.stat().st_size for p in output.iterdir())
    assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]


def test_existing_directory_keeps_other_files(source, tmp_path):
    output = tmp_path / "translated"
    output.mkdir()
    (output / "de.docx").write_bytes(b"old de")
    (output / "notes.txt").write_text("mine")
    export_docx(multi_target(source), output)
    assert sorted(os.listdir(output)) == ["de.docx", "fr.docx", "notes.txt"]
    assert _texts((output / "de.docx").read_bytes()) == ["de:Hello", "de:World"]
    assert (output / "notes.txt").read_text() == "mine"
    assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]


@pytest.mark.parametrize("existing", [True, False])
def test_failing_locale_leaves_every_locale_as_it_was(source, tmp_path, existing):
    output = tmp_path / "translated"
    if existing:
        output.mkdir()
        (output / "de.docx").write_bytes(b"old de")
    options = OfficeExportOptions(missing_translation_policy=MissingTranslationPolicy.ERROR)
    with pytest.raises(OfficeReinsertionError, match="^Missing translation for docx:body:p/0$"):
        export_docx(multi_target(source, missing="fr"), output, options=options)
    if existing:
        assert os.listdir(output) == ["de.docx"]
        assert (output / "de.docx").read_bytes() == b"old de"
        assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]
    else:
        assert sorted(os.listdir(tmp_path)) == ["source.docx"]


@pytest.mark.parametrize("kind", ["symlink", "directory"])
def test_target_that_is_not_a_regular_file_is_refused_first(source, tmp_path, kind):
    output = tmp_path / "translated"
    output.mkdir()
    (output / "de.docx").write_bytes(b"old de")
    if kind == "symlink":
        (output / "fr.docx").symlink_to(tmp_path / "source.docx")
    else:
        (output / "fr.docx").mkdir()
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(multi_target(source), output)
    assert str(caught.value) == "Office target output is not a regular file: fr.docx"
    assert (output / "de.docx").read_bytes() == b"old de"


@pytest.mark.parametrize(
    ("locales", "message"),
    [
        (
            [f"x{n}" for n in range(257)],
            "Office export supports at most 256 target locales",
        ),
        (
            ["de", "DE"],
            "Office target locales produce colliding Unicode/case-insensitive filenames",
        ),
        (["con"], "Reserved Office target locale filename: 'con'"),
        (["de/x"], "Unsafe Office target locale filename: 'de/x'"),
        (["x" * 300], "Office target locale filename exceeds portable platform limits"),
    ],
)
def test_locale_file_names(source, tmp_path, locales, message):
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(multi_target(source, locales), tmp_path / "translated")
    assert str(caught.value) == message
    assert sorted(os.listdir(tmp_path)) == ["source.docx"]


def test_output_path_that_is_a_file_is_refused(source, tmp_path):
    (tmp_path / "translated").write_bytes(b"file")
    with pytest.raises(OfficeReinsertionError) as caught:
        export_docx(multi_target(source), tmp_path / "translated")
    assert str(caught.value) == "Multi-target Office output path must be a directory"


@pytest.mark.parametrize("mode", ["basic", "openxml", "off"])
def test_validation_of_a_written_file(tmp_path, mode):
    path = tmp_path / "written.docx"
    path.write_bytes(b"not a zip archive")
    options = OfficeExportOptions(validation_mode=mode)
    if mode == "off":
        _validate_written_package(path, "docx", options, None)
        return
    with pytest.raises(OfficeValidationError) as caught:
        _validate_written_package(path, "docx", options, None)
    assert str(caught.value) == "Output Office package is not a valid ZIP archive"
    path.write_bytes(SOURCE)
    with pytest.raises(OfficeValidationError) as caught:
        _validate_written_package(path, "pptx", options, None)
    assert str(caught.value) == "Output package is not PPTX"


def test_set_event_stops_the_export_before_anything_is_written(source, tmp_path):
    from pavix._formats._shared.office.backend import _BACKEND

    document = import_docx(source, "en", progress=False)
    event = threading.Event()
    event.set()
    with pytest.raises(AsyncExportCancelled):
        _BACKEND.reinsert(document, tmp_path / "out.docx", "docx", _cancellation=event)
    assert sorted(os.listdir(tmp_path)) == ["source.docx"]


class SetAfter:
    """An event that reads as set from its `calls`-th question on."""

    def __init__(self, calls: int) -> None:
        self.calls = calls

    def is_set(self) -> bool:
        self.calls -= 1
        return self.calls < 0


@pytest.mark.parametrize("calls", [3, 8, 15, 30])
def test_cancelled_rewrite_keeps_the_old_files(source, tmp_path, calls):
    from pavix._formats._shared.office.backend import _BACKEND

    output = tmp_path / "translated"
    output.mkdir()
    (output / "de.docx").write_bytes(b"old de")
    with pytest.raises(AsyncExportCancelled):
        _BACKEND.reinsert(multi_target(source), output, "docx", _cancellation=SetAfter(calls))
    assert os.listdir(output) == ["de.docx"]
    assert (output / "de.docx").read_bytes() == b"old de"
    assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]


def test_async_export_and_its_cancellation(source, tmp_path):
    document = import_docx(source, "en", progress=False)
    document.data["docx:body:p/0"].target = "Hallo"
    output = tmp_path / "out.docx"
    result = asyncio.run(export_docx_async(document, output))
    assert result.units_written == 1
    old = output.read_bytes()

    async def cancel_while_running():
        started = threading.Event()
        release = threading.Event()

        def units():
            started.set()
            release.wait(5)
            yield "docx:body:p/0", Data(source="Hello", target="Neu")

        streaming = StreamingStructure(
            source_locale="en", target_locale=None, items=units(), extensions={}
        )
        task = asyncio.ensure_future(export_docx_async(streaming, output, source_docx=source))
        while not started.is_set():
            await asyncio.sleep(0.01)
        task.cancel()
        await asyncio.sleep(0)  # the task sets the worker's event on its next step
        release.set()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(cancel_while_running())
    assert output.read_bytes() == old
    assert sorted(os.listdir(tmp_path)) == ["out.docx", "source.docx"]


def test_rewritten_package_is_a_zip_the_standard_library_reads(source, tmp_path):
    document = import_docx(source, "en", progress=False)
    document.data["docx:body:p/0"].target = "Hallo"
    export_docx(document, tmp_path / "out.docx")
    with zipfile.ZipFile(tmp_path / "out.docx") as archive:
        assert archive.testzip() is None


KILLED_COMMIT = """
import os, signal, sys
from pathlib import Path
from pavix._formats._shared.office import rewrite
from pavix.data.structure import TargetData
from pavix.exporters import export_docx
from pavix.importers import import_docx

real_replace = os.replace


def replace_then_die(source, destination):
    real_replace(source, destination)
    if Path(destination).parent == Path(sys.argv[2]):  # the commit's first package
        os.kill(os.getpid(), signal.SIGKILL)


rewrite.os.replace = replace_then_die
document = import_docx(sys.argv[1], "en", progress=False)
for unit in document.data.values():
    for locale in ("de", "fr"):
        unit.targets[locale] = TargetData(text=locale + ":" + unit.source)
document.target_locales = ("de", "fr")
export_docx(document, sys.argv[2])
"""


def test_a_commit_killed_midway_leaves_old_or_new_and_the_next_run_cleans_up(source, tmp_path):
    import signal
    import subprocess
    import sys

    output = tmp_path / "translated"
    output.mkdir()
    for locale in ("de", "fr"):
        (output / f"{locale}.docx").write_bytes(b"old " + locale.encode())
    done = subprocess.run(
        [sys.executable, "-c", KILLED_COMMIT, str(source), str(output)], check=False
    )
    assert done.returncode == -signal.SIGKILL
    # Every path holds a whole package, the new one or the old one.
    assert _texts((output / "de.docx").read_bytes()) == ["de:Hello", "de:World"]
    assert (output / "fr.docx").read_bytes() == b"old fr"
    (staging,) = [p for p in os.listdir(tmp_path) if ".office-targets-" in p]
    export_docx(multi_target(source), output)
    assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]
    assert _texts((output / "fr.docx").read_bytes()) == ["fr:Hello", "fr:World"]


@pytest.mark.parametrize("existing", [True, False])
@pytest.mark.parametrize("unnamed", [True, False], ids=["unnamed", "without-unnamed-files"])
def test_packages_get_names_only_for_the_commit(source, tmp_path, monkeypatch, existing, unnamed):
    """While the packages are written nothing new is beside or in the output directory (a
    killed export leaves nothing); where files without a name cannot be made, they are
    staged in a named folder from the start, which the next run removes after a kill."""
    from pavix._formats._shared.office import rewrite

    output = tmp_path / "translated"
    if existing:
        output.mkdir()
        (output / "de.docx").write_bytes(b"old de")
    before = sorted(os.listdir(tmp_path)), sorted(os.listdir(output)) if existing else None
    seen = []
    real_write_package = rewrite._write_package

    def write_package(*arguments):
        listed = sorted(os.listdir(tmp_path)), sorted(os.listdir(output)) if existing else None
        seen.append(listed)
        return real_write_package(*arguments)

    monkeypatch.setattr(rewrite, "_write_package", write_package)
    if not unnamed:
        monkeypatch.setattr(rewrite, "_unnamed_package_file", lambda directory: None)
    export_docx(multi_target(source), output)
    assert len(seen) == 2
    if unnamed:
        assert seen == [before, before]
    else:
        assert all(any(".office-targets-" in name for name in names) for names, _ in seen)
    assert _texts((output / "de.docx").read_bytes()) == ["de:Hello", "de:World"]
    assert _texts((output / "fr.docx").read_bytes()) == ["fr:Hello", "fr:World"]
    assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]


KILLED_WRITE = """
import os, signal, sys
from pavix._formats._shared.office import rewrite
from pavix.data.structure import TargetData
from pavix.exporters import export_docx
from pavix.importers import import_docx

real_write_package = rewrite._write_package
written = []


def write_then_die(*arguments):
    result = real_write_package(*arguments)
    written.append(True)
    if len(written) == 2:  # every package written, none committed
        os.kill(os.getpid(), signal.SIGKILL)
    return result


rewrite._write_package = write_then_die
document = import_docx(sys.argv[1], "en", progress=False)
for unit in document.data.values():
    for locale in ("de", "fr"):
        unit.targets[locale] = TargetData(text=locale + ":" + unit.source)
document.target_locales = ("de", "fr")
export_docx(document, sys.argv[2])
"""


@pytest.mark.parametrize("existing", [True, False])
def test_an_export_killed_before_its_commit_leaves_nothing(source, tmp_path, existing):
    import signal
    import subprocess
    import sys

    output = tmp_path / "translated"
    if existing:
        output.mkdir()
        (output / "de.docx").write_bytes(b"old de")
    done = subprocess.run(
        [sys.executable, "-c", KILLED_WRITE, str(source), str(output)], check=False
    )
    assert done.returncode == -signal.SIGKILL
    assert sorted(os.listdir(tmp_path)) == ["source.docx"] + (["translated"] if existing else [])
    if existing:
        assert os.listdir(output) == ["de.docx"]
        assert (output / "de.docx").read_bytes() == b"old de"


def test_a_failed_commit_puts_the_old_packages_back_with_their_bits(source, tmp_path, monkeypatch):
    from pavix._formats._shared.office import rewrite

    output = tmp_path / "translated"
    output.mkdir()
    for locale, mode in (("de", 0o640), ("fr", 0o604)):
        (output / f"{locale}.docx").write_bytes(b"old " + locale.encode())
        (output / f"{locale}.docx").chmod(mode)
    real_replace = os.replace
    calls = []

    def fail_second(source_path, destination):
        calls.append(destination)
        if len(calls) == 2:
            raise OSError(5, "I/O error")
        real_replace(source_path, destination)

    monkeypatch.setattr(rewrite.os, "replace", fail_second)
    with pytest.raises(OSError, match="I/O error"):
        export_docx(multi_target(source), output)
    monkeypatch.setattr(rewrite.os, "replace", real_replace)
    assert (output / "de.docx").read_bytes() == b"old de"
    assert (output / "fr.docx").read_bytes() == b"old fr"
    assert sorted(os.listdir(tmp_path)) == ["source.docx", "translated"]
    export_docx(multi_target(source), output)
    modes = {p.name: oct(p.stat().st_mode & 0o777) for p in output.iterdir()}
    assert modes == {"de.docx": oct(0o640), "fr.docx": oct(0o604)}


WRONG_EXPORT_ARGUMENTS = [
    ({"document": 3}, "document must be a BaseStructure or StreamingStructure, not int"),
    ({"document": "doc"}, "document must be a BaseStructure or StreamingStructure, not str"),
    (
        {"document": Data(source="x")},
        "document must be a BaseStructure or StreamingStructure, not Data",
    ),
    ({"target_locale": 3}, "target_locale must be a str or None, not int"),
    ({"options": {}}, "options must be an OfficeExportOptions, not dict"),
    ({"resolve_placeholders": 1}, "resolve_placeholders must be a bool, not int"),
]


@pytest.mark.parametrize("asynchronous", [False, True], ids=["blocking", "awaitable"])
@pytest.mark.parametrize(("wrong", "message"), WRONG_EXPORT_ARGUMENTS)
def test_a_wrong_argument_is_refused_before_anything_is_written(
    source, tmp_path, wrong, message, asynchronous
):
    output = tmp_path / "out.docx"
    arguments = {
        "document": BaseStructure(source_locale="en", target_locale="de", data={}),
        "source_docx": source,
        **wrong,
    }
    document = arguments.pop("document")
    with pytest.raises(TypeError) as refused:
        if asynchronous:
            asyncio.run(export_docx_async(document, output, **arguments))
        else:
            export_docx(document, output, **arguments)
    assert str(refused.value) == message
    assert sorted(os.listdir(tmp_path)) == ["source.docx"]
