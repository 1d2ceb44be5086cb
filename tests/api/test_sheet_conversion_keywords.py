"""A keyword added to a sheet reader's row reaches the sheet conversions at its default once the
generator has run, with no edit of the conversions: run in a copy of the tree, read as source."""

import subprocess
import sys

import openpyxl
import pytest
from tree_copy import copy_tree, edit

# The conversion run in the copy; the unchecked import there says what it was handed.
_CONVERT = """
import sys
sys.path.insert(0, sys.argv[1])
from source_tree import use_source_tree
use_source_tree()
import pavix.importers
from pavix._formats.{sheet} import importing
pavix.importers.{conversion}(sys.argv[2], sys.argv[3], source_locale="en", target_locale="de")
print(importing.HANDED)
"""

_TAKING = """

HANDED = []
_reading_body = _import_{sheet}_with


def _import_{sheet}_with(filepath, *, skip_blank_sources, **others):
    HANDED.append(skip_blank_sources)
    return _reading_body(filepath, **others)
"""

_SHEETS = {
    "csv": lambda path: path.write_text("source,target\nHello,Hallo\n", encoding="utf-8"),
    "xlsx": lambda path: _xlsx(path),
}


def _xlsx(path):
    book = openpyxl.Workbook()
    book.active.append(["source", "target"])
    book.active.append(["Hello", "Hallo"])
    book.save(path)


@pytest.mark.parametrize("sheet", sorted(_SHEETS))
def test_a_new_reader_keyword_reaches_the_sheet_conversion_at_its_default(tmp_path, sheet):
    tree = copy_tree(tmp_path / "tree")
    keywords = "tabular_import(sheet=True)" if sheet == "xlsx" else "tabular_import()"
    row = f'"{sheet}",\n        (_FILE, *LOCALES),\n        '
    edit(
        tree / "src" / "pavix" / "_operations.py",
        f"{row}{keywords},\n",
        f'{row}(*{keywords}, param("skip_blank_sources", "bool", False, "BOOL")),\n',
    )
    # The reading body takes the keyword and notes what it was handed.
    importing = tree / "src" / "pavix" / "_formats" / sheet / "importing.py"
    with importing.open("a", encoding="utf-8") as body:
        body.write(_TAKING.format(sheet=sheet))
    made = subprocess.run(
        [sys.executable, str(tree / "scripts" / "generate_operations.py")],
        capture_output=True,
        text=True,
        cwd=tree,
    )
    assert made.returncode == 0, made.stdout[-3000:] + made.stderr[-3000:]
    source = tmp_path / f"in.{sheet}"
    _SHEETS[sheet](source)
    converted = subprocess.run(
        [
            sys.executable,
            "-c",
            _CONVERT.format(sheet=sheet, conversion=f"convert_{sheet}_to_xliff"),
            str(tree / "scripts"),
            str(source),
            str(tmp_path / "out.xlf"),
        ],
        capture_output=True,
        text=True,
        cwd=tmp_path,
    )
    assert converted.returncode == 0, converted.stderr[-3000:]
    assert converted.stdout.strip() == "[False]"
