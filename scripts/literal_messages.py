"""Engine and binding code takes every message it raises from the error table
(``pavix/common/error_table.hpp``): ``throw_error(ErrorCode::name, arguments...)``. This check
fails on three forms that bypass it:

- a ``throw`` whose statement writes a text in place (a string literal between ``throw`` and
  the ``;`` that ends it, outside any text: a message may hold a ``;`` of its own);
- a ``throw`` of ValueError, TypeError, RuntimeError or OverflowError made from a text rather
  than a row (``throw ValueError(where + message)``), which is how a helper handed a message
  in place (``fail("...")``) raises it; the few texts that come from elsewhere are listed in
  ``TEXTS_FROM_ELSEWHERE`` with where they come from;
- a call of the interpreter's ``PySequence_Fast``, whose second argument is a message of the
  caller's; ``pavix::py::fast_sequence`` stands for it.

    python scripts/literal_messages.py [PATH ...]   (all of cpp/ by default)

A ``SyntaxError`` of the XML tokenizer passes: its message is the table's form "invalid XML:
<description> at byte <n>", and the description names the fault the markup has.

Prints each offending statement as ``file:line: text`` and exits 1 when there is one.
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
# Every engine and binding folder is checked.
CHECKED_FOLDERS = ("cpp",)
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h")
_THROW = re.compile(r"\bthrow\b(?!\s*;)")
_EXEMPT = re.compile(r"\bthrow\s+(?:xml::)?SyntaxError\s*\(")
_LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')
# A character literal is read first, so the quote of '"' starts no text.
_QUOTED = re.compile(r"'(?:[^'\\\n]|\\.)*'|" + _LITERAL.pattern)
_FAMILY_THROW = re.compile(
    r"\bthrow\s+(?:pavix::)?(?:ValueError|TypeError|RuntimeError|OverflowError)\s*[({]"
)
_SEQUENCE_FAST = re.compile(r"\bPySequence_Fast\s*\(")
# (file below cpp/, the text thrown): family errors whose text is no message of this code.
TEXTS_FROM_ELSEWHERE = {
    # The XLSX library's own description of its failure.
    ("core/engine/exporters/xlsx_output.cpp", "xlsxwriter().lxw_strerror(error)"),
    # A row's message, made when the message tree was read and raised when formatting
    # reaches the node.
    ("core/engine/messages/message_formatter.cpp", "node.message"),
    # A writer failure's text, made from its row (failure/writer_error.cpp).
    ("nativeformat/extension/error_conversion.cpp", "failure::format_writer_error(error)"),
    # An interchange reader diagnostic, which carries its own PVX code.
    ("nativeformat/extension/reader_error_conversion.cpp", "text"),
}


def _code(text: str) -> str:
    """``text`` with comments blanked out, line breaks kept."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def _statement_end(code: str, start: int, texts: list[tuple[int, int]]) -> int:
    """Where the statement starting at ``start`` ends: the first ``;`` outside a text (a
    message such as "a; b" holds one that ends nothing)."""
    position = start
    while True:
        end = code.find(";", position)
        if end < 0:
            return len(code)
        inside = next((stop for first, stop in texts if first < end < stop), None)
        if inside is None:
            return end
        position = inside


def _from_elsewhere(path: Path, statement: str, match: re.Match) -> bool:
    """Whether ``statement`` throws a text listed in ``TEXTS_FROM_ELSEWHERE`` for ``path``."""
    # What stands between the class's opening bracket and its closing one.
    thrown = statement[match.end() - match.start() :].strip()[:-1].strip()
    posix = path.as_posix()
    return any(
        posix.endswith("/cpp/" + file) and thrown == text for file, text in TEXTS_FROM_ELSEWHERE
    )


def _made_in_place(path: Path, statement: str) -> bool:
    """Whether the ``throw`` ``statement`` writes its message in place, or throws a family
    error made from a text rather than a row."""
    if _EXEMPT.match(statement):
        return False
    if _LITERAL.search(statement):
        return True
    family = _FAMILY_THROW.match(statement)
    return (
        bool(family)
        and "ErrorCode::" not in statement
        and not _from_elsewhere(path, statement, family)
    )


def offences(path: Path) -> list[tuple[int, str]]:
    """(line number, statement) of each ``throw`` that writes its message in place, and of
    each call of ``PySequence_Fast``."""
    code = _code(path.read_text(encoding="utf-8"))
    # The word inside a text ("throw expected 1 to 3 arguments") throws nothing.
    texts = [m.span() for m in _QUOTED.finditer(code)]
    found = []
    for match in [*_THROW.finditer(code), *_SEQUENCE_FAST.finditer(code)]:
        if any(start < match.start() < end for start, end in texts):
            continue
        statement = code[match.start() : _statement_end(code, match.start(), texts)]
        if match.re is _THROW and not _made_in_place(path, statement):
            continue
        line = code.count("\n", 0, match.start()) + 1
        found.append((line, " ".join(statement.split())))
    return sorted(found)


def source_files(paths: list[Path]) -> list[Path]:
    return _files_below(paths, SOURCE_SUFFIXES)


def main(arguments: list[str]) -> int:
    paths = [Path(a) for a in arguments] or [REPO / folder for folder in CHECKED_FOLDERS]
    return report(
        source_files(paths),
        offences,
        "messages are rows of the error table: throw_error(ErrorCode::name, arguments...); "
        "sequences are read with pavix::py::fast_sequence",
    )


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
