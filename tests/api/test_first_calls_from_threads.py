"""First calls from many threads at once: right after ``import pavix``, 16 threads call every
reading function of the public modules for the first time, each in a fresh interpreter. An
import hook holds the import of one module at its start until another thread comes to a
module lock the holding thread owns, so the threads meet inside the imports on every run;
two modules that import each other at their top would then deadlock."""

import json
import subprocess
import sys
import zipfile
from pathlib import Path

import docx
import pytest
from small_inputs import small_inputs

import pavix

CHILD = Path(__file__).with_name("first_calls_child.py")
THREADS = 16
READING_MODULES = ("parse", "stream", "parse.async_", "stream.async_")


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    """One small file of each input format, by the name of the reading function."""
    folder = tmp_path_factory.mktemp("first-calls")
    return small_inputs(folder), folder


def reading_calls(files, folder):
    """Every reading function of the public modules with the positional arguments of a call
    that reads its file: (dotted name below ``pavix``, arguments)."""
    special = {
        "po_targets": [files["po"], {"de": files["po"]}],
        "files": [[files["po"], files["tmx"]]],
        "file": [files["xliff"]],
        "to_dict": [files["po"]],
        "tmx_parallel": [files["tmx"]],
        "tmx_batches": [files["tmx"]],
    }
    calls = []
    for path in READING_MODULES:
        module = pavix
        for part in path.split("."):
            module = getattr(module, part)
        for name in module.__all__:
            function = getattr(module, name)
            if isinstance(function, type) or not callable(function):
                continue
            if name == "write_jsonl":
                given = [files["po"], str(folder / f"{path}.jsonl")]
            else:
                given = special.get(name) or [files[name]]
            calls.append((f"{path}.{name}", given))
    return calls


def run_child(config):
    """The child's report on `config`, once it has exited cleanly."""
    done = subprocess.run(
        [sys.executable, str(CHILD), json.dumps(config)],
        capture_output=True,
        text=True,
        check=False,
        timeout=600,  # a hang (threads waiting for each other) fails here, not the session
    )
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout.strip().splitlines()[-1])


# Packages the threads' roads pass: the one all formats' code lives in, one that imports its
# own submodules at its top, and the outputs' ground the calls among them that write reach.
# (No reading function loads ``pavix.parsers``, the package of every reader, nor ``pavix.io``:
# each format imports its reader, and its outputs' code, where it lives.)
@pytest.mark.parametrize("meet", ["pavix._formats", "pavix.office", "pavix._output"])
def test_first_calls_of_every_reading_function_from_16_threads(inputs, meet):
    files, folder = inputs
    calls = reading_calls(files, folder)
    assert len(calls) > 60  # the four modules' reading functions, none left out
    report = run_child({"calls": calls, "meet": meet, "threads": THREADS})
    assert report["failures"] == []
    # The held import waited until another thread came to it: the threads met inside it.
    assert report["held"] and report["met"] and not report["timed_out"]


TWO_TARGETS_TMX = (
    '<?xml version="1.0"?><tmx version="1.4"><header srclang="en" datatype="plaintext" '
    'segtype="sentence" adminlang="en" o-tmf="x" creationtool="x" creationtoolversion="1"/>'
    '<body><tu tuid="k"><tuv xml:lang="en"><seg>Open</seg></tuv>'
    '<tuv xml:lang="de"><seg>Öffnen</seg></tuv><tuv xml:lang="fr"><seg>Ouvrir</seg></tuv>'
    "</tu></body></tmx>"
)


def office_package_without_content_types(folder):
    """A package the Office reader refuses in C++, whose error table imports the class."""
    package = folder / "no-content-types.docx"
    with zipfile.ZipFile(package, "w") as archive:
        archive.writestr("word/document.xml", "<document/>")
    return ["parse.docx", [str(package)]], (
        "pavix.office.errors.OfficePackageError: "
        f"{package}: Office package is missing [Content_Types].xml"
    )


def one_docx_for_two_target_locales(folder):
    """A document of two target locales written to one package: refused in Python, by a row
    that names its class under pavix.office, before the road has imported that package."""
    (folder / "two.tmx").write_text(TWO_TARGETS_TMX, encoding="utf-8")
    made = docx.Document()
    made.add_paragraph("Open")
    made.save(folder / "page.docx")
    document = {"read first": ["parse.tmx", [str(folder / "two.tmx")]]}
    call = [
        "write.docx",
        [document, str(folder / "out.docx")],
        {"source_docx": str(folder / "page.docx")},
    ]
    return call, (
        "pavix.office.errors.OfficeReinsertionError: DOCX export needs a selected target locale"
        f" for a single output path ({str(folder / 'out.docx')!r}): pass target_locale as one"
        " of 'de', 'fr', or give a folder path without a suffix to write one file per locale"
    )


# The error's class is imported by its name, below pavix.office, while the other thread holds
# pavix.office, which imports that module at its top: taken from the outermost package in, the
# raising thread waits for the package instead of holding what the package needs (a class
# imported by its module alone would deadlock the two imports).
@pytest.mark.parametrize(
    "first_error", [office_package_without_content_types, one_docx_for_two_target_locales]
)
def test_a_first_office_error_raised_while_another_thread_imports_the_office_package(
    tmp_path, first_error
):
    call, failure = first_error(tmp_path)
    calls = [["import pavix.office", []], call]
    report = run_child({"calls": calls, "meet": "pavix.office", "threads": 2, "held_first": True})
    assert report["failures"] == [[call[0], failure]]
    assert report["held"] and report["met"] and not report["timed_out"]
