"""A stream's units closed by another thread while the reading thread is inside the stream
(a trace function stops the read at the first interpreter call the stream's next() makes) or
between two units (the reader's own loop stops). Inside, the close is refused and changes
nothing: the reader then gets every unit. Between two units it goes through, and the
reader's next step raises: it has the units before the close and is told the stream did not
end, so no writer takes the close for the end of the document. Each case runs in a child
process judged by its exit status (see mid_call_close)."""

import pytest
from mid_call_close import BORROWED, run_child

from pavix import exporters
from pavix.data.structure import BaseStructure, Data

UNITS = 1500  # a few native batches
WRITERS = {
    "csv": exporters.export_csv,
    "xlsx": exporters.export_xlsx,
    "json_i18n": exporters.export_json_i18n,
    "po": exporters.export_po,
    "tmx": exporters.export_tmx,
    "xliff": exporters.export_xliff,
}
CLOSED_BEFORE_THEIR_END = "the units of this streamed document were closed before their end"
BETWEEN = 700  # units the reader has when the close comes between two
# How many units the reader has when the close comes inside next(). A PO stream runs
# interpreter code only while it makes its first batch, so its close comes at the first unit.
INSIDE = {"csv": 700, "xlsx": 700, "json_i18n": 700, "po": 0, "tmx": 700, "xliff": 700}

CHILD = """
import sys
from mid_call_close import close_while_inside, pause
from pavix import importers

fmt, path, where, before = sys.argv[1:]
before = int(before)
items = getattr(importers, "stream_" + fmt)(path).items
got = []


def read():
    try:
        for unit_id, _unit in items:
            got.append(unit_id)
            if where == "between units" and len(got) == before:
                pause()
    except ValueError as error:
        return got, str(error)
    return got, None


def inside_next(frame, event, _arg):
    # The reader's loop calls no interpreter function of its own while it reads: a call made
    # from its frame comes from inside the stream's next().
    if event == "call" and frame.f_back is not None and frame.f_back.f_code is read.__code__:
        if len(got) >= before:
            pause()


if where == "inside next()":
    sys.setprofile(inside_next)
close_while_inside(lambda: items, read)
"""


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("streams")
    data = {f"u{n}": Data(f"source {n} {{x}}", f"Ziel {n}") for n in range(UNITS)}
    document = BaseStructure(source_locale="en", target_locale="de", data=data)
    paths = {}
    for fmt, write in WRITERS.items():
        paths[fmt] = folder / f"units.{fmt}"
        write(document, paths[fmt])
    return paths


@pytest.mark.parametrize("where", ["inside next()", "between units"])
@pytest.mark.parametrize("fmt", WRITERS)
def test_closing_a_stream_from_another_thread(files, fmt, where):
    before = INSIDE[fmt] if where == "inside next()" else BETWEEN
    report = run_child(CHILD, fmt, str(files[fmt]), where, str(before))
    expected = [f"u{n}" for n in range(UNITS)]
    assert report["error"] is None
    if where == "inside next()":
        assert report["close"] == BORROWED
        assert report["result"] == [expected, None]
    else:
        assert report["close"] is None
        assert report["result"] == [expected[:before], CLOSED_BEFORE_THEIR_END]
