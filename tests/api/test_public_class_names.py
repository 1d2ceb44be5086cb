"""A message a caller reads names public classes only. Every class either error table raises
is shown (in a traceback, a repr, a pickle) under a path whose every part is public, and
pickle finds it again there; no message text, and no argument check's words, name a private
one. A refused Office unit, raised through the public writer, is printed by the interpreter
under its public name."""

from __future__ import annotations

import importlib
import pickle
import re
import subprocess
import sys
import textwrap
from pathlib import Path

import docx
import pytest
from public_paths import checker_words

from pavix._reporting import rows

_REPO = Path(__file__).resolve().parents[2]
_NATIVE_TABLE = _REPO / "cpp" / "common" / "include" / "pavix" / "common" / "error_table.hpp"
_NATIVE_ROW = re.compile(r'X\((\w+), "([^"]+)", "((?:[^"\\]|\\.)*)"\)')
# Raised and caught inside the Office worker's session, which turns it into the public
# OfficeTimeoutError: it never reaches a caller.
_NEVER_LEAVES = {"pavix.office.process._TimedOperationExpired"}
# An identifier a reader takes for a private name: a leading underscore, not inside a word.
# The memory's table _pavix_meta is a name in the caller's database, which messages must give.
_PRIVATE_NAME = re.compile(r"(?<![\w.{])_(?!pavix_meta\b)[A-Za-z]\w*|\bpavix(?:\.\w+)*\._\w+")


def _python_rows():
    return {
        name: value
        for name, value in vars(rows.Rows).items()
        if isinstance(value, tuple) and len(value) == 2 and all(isinstance(v, str) for v in value)
    }


def _table_rows():
    """(table, row name, raised class path, message) of both error tables."""
    found = [
        ("native", name, raised, text)
        for name, raised, text in _NATIVE_ROW.findall(_NATIVE_TABLE.read_text(encoding="utf-8"))
    ]
    found += [("python", name, raised, text) for name, (raised, text) in _python_rows().items()]
    assert len(found) > 600  # both tables were read
    return found


def _resolve(path):
    module, _, name = path.rpartition(".")
    return getattr(importlib.import_module(module or "builtins"), name)


_RAISED = sorted(
    {raised for _, _, raised, _ in _table_rows() if raised.startswith("pavix.")} - _NEVER_LEAVES
)


@pytest.mark.parametrize("raised", _RAISED)
def test_every_class_raised_is_shown_under_a_public_path(raised):
    cls = _resolve(raised)
    shown = f"{cls.__module__}.{cls.__qualname__}"
    assert not any(part.startswith("_") for part in shown.split(".")), shown
    # Pickle finds a class by the path it shows: the path a caller reads is one to import.
    assert pickle.loads(pickle.dumps(cls)) is cls
    assert _resolve(shown) is cls


def test_no_message_names_a_private_class_or_module():
    private = [
        (table, name, text)
        for table, name, _raised, text in _table_rows()
        if _PRIVATE_NAME.search(text)
    ]
    assert private == []


def test_no_argument_check_names_a_private_class():
    words = checker_words()
    assert any("OfficeImportOptions" in text for text in words)  # the checks were found
    assert [text for text in words if _PRIVATE_NAME.search(text)] == []


REFUSED_UNIT = """
import sys
from pavix.data.structure import Data, TargetData
from pavix.office import import_docx
import pavix.parse.write as write

document = import_docx(sys.argv[1], "en", "de")
for unit in document.data.values():
    unit.targets["de"] = TargetData("\\ud800")
write.docx(document, sys.argv[2], sys.argv[1])
"""


def test_a_refused_office_unit_is_printed_under_its_public_name(tmp_path):
    source = tmp_path / "source.docx"
    made = docx.Document()
    made.add_paragraph("Open")
    made.save(source)
    done = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(REFUSED_UNIT), str(source), str(tmp_path / "o")],
        capture_output=True,
        text=True,
        timeout=300,
    )
    last = done.stderr.strip().splitlines()[-1]
    assert last.startswith("pavix.office.errors.OfficeRefusedUnitError: nothing was written"), (
        done.stderr
    )
