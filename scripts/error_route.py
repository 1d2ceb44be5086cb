"""Binding code raises through the one error route: a row of the error table
(``pavix/common/error_table.hpp``), an engine error, or ``pavix::py::throw_pending()`` for an
interpreter exception already set. This check fails on the two forms that bypass it: a raw
raising ``PyErr_*`` call and a ``throw nb::*_error`` (or ``nanobind::``).

    python scripts/error_route.py [PATH ...]   (the binding folders by default)

Prints each offending line as ``file:line: text`` and exits 1 when there is one.
"""

from __future__ import annotations

import re
import sys
from pathlib import Path

# The checks share how they walk the tree and report (source_check.py beside this file).
sys.path.insert(0, str(Path(__file__).resolve().parent))
from source_check import report  # noqa: E402
from source_check import source_files as _files_below  # noqa: E402

REPO = Path(__file__).resolve().parents[1]
# Every folder of binding code; the toolkit (cpp/common/*/py) holds the route itself.
BINDING_FOLDERS = (
    "cpp/core/bindings",
    "cpp/nativeformat/extension",
    "cpp/nativeformat/record_binding",
)
RAISING_PYERR = re.compile(
    r"\bPyErr_(SetString|Format|FormatV|SetObject|SetNone|NoMemory|SetFromErrno\w*|BadArgument"
    r"|SetExcFromWindowsErr\w*|WarnEx|WarnFormat|ResourceWarning)\s*\("
)
NB_THROW = re.compile(r"\bthrow\s+(nb|nanobind)::\w+_error\b")
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h")


def _without_comments(line: str) -> str:
    return line.split("//", 1)[0]


def offences(path: Path) -> list[tuple[int, str]]:
    """(line number, line) of each forbidden form in one source file."""
    found = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        code = _without_comments(line)
        if RAISING_PYERR.search(code) or NB_THROW.search(code):
            found.append((number, line.strip()))
    return found


def source_files(paths: list[Path]) -> list[Path]:
    return _files_below(paths, SOURCE_SUFFIXES)


def main(arguments: list[str]) -> int:
    paths = [Path(a) for a in arguments] or [REPO / folder for folder in BINDING_FOLDERS]
    return report(
        source_files(paths),
        offences,
        "binding code raises through the error table (throw_error / set_error) or "
        "pavix::py::throw_pending()",
    )


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
