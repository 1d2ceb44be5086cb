"""The public functions as a type checker and `help` see them: real signatures, from the
same table rows the native checkers check their arguments with."""

import importlib.util
import inspect
import os
import subprocess
import sys
import textwrap
from collections.abc import Iterable, Sequence
from pathlib import Path
from typing import BinaryIO

import pytest

import pavix.convert
import pavix.parse
import pavix.parse.write.regen
import pavix.stream
from pavix.data.structure import BaseStructure, ExportProxy, RegenProxy, StreamingStructure
from pavix.office.models import OfficeExportResult
from pavix.placeholders import PlaceholderSyntax

# A user's script; each line marked "mistake: <code>" must be reported by mypy --strict with
# that error code, and no other line may be reported.
USER_SCRIPT = """\
from pathlib import Path

import pavix
import pavix.convert
import pavix.parse
import pavix.stream

document = pavix.parse.po(Path("messages.po"), "en", "de", progress=False)
ids: list[str] = [unit_id for unit_id in document.data]
pavix.parse.po(123)  # mistake: arg-type
pavix.parse.po("messages.po", progres=False)  # mistake: call-arg
count: int = pavix.parse.xliff("messages.xlf")  # mistake: assignment
pavix.stream.xliff("messages.xlf", tag_syntax=3)  # mistake: arg-type
pavix.convert.tmx_to_xliff("memory.tmx", None)  # mistake: arg-type
pavix.parse.pox("messages.po")  # mistake: attr-defined
facade = pavix.Pavix.parse("messages.po", tag_syntax="html")
translation: str | None = facade.unit("Hello").target
facade.unit(3)  # mistake: arg-type
facade.output("messages.xlf", resolve=False)  # mistake: call-arg
"""


def _mypy(tmp_path, script):
    path = tmp_path / "user_script.py"
    path.write_text(script, encoding="utf-8")
    done = subprocess.run(
        [
            sys.executable,
            "-m",
            "mypy",
            "--strict",
            "--no-incremental",
            "--show-error-codes",
            "--cache-dir",
            os.devnull,
            str(path),
        ],
        capture_output=True,
        text=True,
        cwd=tmp_path,
    )
    reported = {}
    for line in done.stdout.splitlines():
        parts = line.split(":", 3)
        if len(parts) == 4 and parts[0].endswith("user_script.py") and "error" in parts[2]:
            code = parts[3].rsplit("[", 1)[-1].rstrip("]")
            reported.setdefault(int(parts[1]), set()).add(code)
    return reported, done.stdout


def test_mypy_strict_reports_each_mistake_of_a_user_script_and_nothing_else(tmp_path):
    expected = {
        number: {line.split("# mistake: ")[1]}
        for number, line in enumerate(USER_SCRIPT.splitlines(), start=1)
        if "# mistake: " in line
    }
    reported, output = _mypy(tmp_path, USER_SCRIPT)
    assert reported == expected, output


def _load_made_functions():
    # The generator's own reading of annotations, which lives beside it in scripts/.
    path = Path(__file__).resolve().parents[2] / "scripts" / "made_functions.py"
    spec = importlib.util.spec_from_file_location("_pavix_made_functions", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


_made_functions = _load_made_functions()


def resolved(function):
    """The annotations of ``function`` as a type checker reads them: evaluated in its module,
    with the names the module imports for checkers only."""
    return _made_functions._type_hints(function)


@pytest.mark.parametrize(
    ("function", "parameter", "annotation"),
    [
        (pavix.parse.po, "filepath", str | os.PathLike[str]),
        (pavix.parse.po, "progress", bool),
        (pavix.stream.tmx, "target_language", str | None),
        (pavix.convert.tmx_to_xliff, "target", str | os.PathLike[str]),
        (pavix.parse.docx, "filepath", str | os.PathLike[str] | bytes | BinaryIO),
        (pavix.stream.pptx, "filepath", str | os.PathLike[str] | bytes | BinaryIO),
        (pavix.parse.files, "filepaths", Iterable[str | os.PathLike[str]]),
        (pavix.parse.files, "placeholder_syntaxes", Sequence[PlaceholderSyntax | str] | None),
    ],
)
def test_signatures_carry_the_checked_types(function, parameter, annotation):
    assert resolved(function)[parameter] == annotation


@pytest.mark.parametrize(
    ("function", "result"),
    [
        (pavix.parse.files, list[BaseStructure]),
        (BaseStructure.export.fget, ExportProxy),
        (BaseStructure.regen.fget, RegenProxy),
        (StreamingStructure.export.fget, ExportProxy),
        (pavix.parse.write.regen.docx, OfficeExportResult),
        (pavix.parse.write.regen.pptx, OfficeExportResult),
    ],
)
def test_results_carry_their_types(function, result):
    assert resolved(function)["return"] == result


def test_help_shows_the_parameters_and_the_returned_document():
    signature = inspect.signature(pavix.parse.po)
    assert list(signature.parameters)[:3] == ["filepath", "source_locale", "target_locale"]
    assert resolved(pavix.parse.po)["return"] is BaseStructure
    rendered = subprocess.run(
        [
            sys.executable,
            "-c",
            "import pavix.parse, pydoc; print(pydoc.render_doc(pavix.parse.po))",
        ],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    # The public modules keep their annotations as written (they import no typing to
    # evaluate them): help shows the text.
    assert "filepath: 'str | os.PathLike[str]'" in textwrap.dedent(rendered)
    assert "-> 'BaseStructure'" in rendered


def test_a_path_object_reads_like_its_text(corpus):
    catalogue = next(iter(sorted((corpus / "po").glob("*.po"))))
    by_path = pavix.parse.po(Path(catalogue), progress=False)
    by_text = pavix.parse.po(str(catalogue), progress=False)
    assert list(by_path.data) == list(by_text.data)
