"""The walk that makes a load's row sets, closed by another thread while it is inside a step
(reading the document, which runs interpreter code): the close is refused and changes
nothing, so the load gets the row sets of every unit instead of ending early as if the
document ended there. Closed between two steps, it refuses the next one. The threaded cases
run in a child process judged by its exit status (see mid_call_close)."""

import pytest
from mid_call_close import BORROWED, run_child

from pavix.data.structure import Data, StreamingStructure
from pavix.db.serialization import iter_serialized_units

UNITS = 8

CHILD = f"""
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix.data.structure import Data, StreamingStructure, TargetData
from pavix.db.serialization import iter_serialized_units

def items():
    for n in range({UNITS}):
        if n == 3:
            pause()
        targets = {{"de": TargetData("Ziel"), "fr": TargetData("Cible")}} if n % 2 else {{}}
        yield f"u{{n}}", Data(f"Source {{n}}", "Ziel", targets=targets)

def consume():
    walk = iter_serialized_units(
        StreamingStructure(source_locale="en", target_locale="de", items=items())
    )
    return sum(1 for _ in walk)

close_while_inside(lambda: frame_local("consume", "walk"), consume, sys.argv[1])
"""


@pytest.mark.parametrize("method", ["close", "projected_syntaxes"])
def test_another_threads_call_is_refused_and_every_unit_walked(method):
    report = run_child(CHILD, method)
    assert report["close"] == BORROWED
    assert report["error"] is None
    # One row set per target locale, one for a unit without targets.
    assert report["result"] == sum(2 if n % 2 else 1 for n in range(UNITS))


def test_a_walk_closed_between_steps_refuses_the_next_step():
    closed = []

    def items():
        try:
            for n in range(3):
                yield f"u{n}", Data(f"Source {n}", "Ziel")
        finally:
            closed.append(True)

    walk = iter_serialized_units(StreamingStructure("en", "de", items()))
    next(walk)
    walk.close()
    assert closed == [True]
    for _ in range(2):
        with pytest.raises(ValueError, match="^the document's row walk is closed$"):
            next(walk)
    walk.close()  # closing again is no error


def test_a_walk_closed_after_its_end_still_ends():
    walk = iter_serialized_units(StreamingStructure("en", "de", iter([("u", Data("Source"))])))
    assert len(list(walk)) == 1
    walk.close()
    assert list(walk) == []


# A load whose walk another thread closes between two of its batches (the trace stops the
# load as it flushes its first one): the load raises and its transaction stores nothing,
# instead of ending there as if the document did.
LOAD_CHILD = """
import sys
from mid_call_close import close_while_inside, frame_local, pause_at_call
from pavix.data.structure import Data, StreamingStructure
from pavix.db.connection import connect_sync

units = ((f"u{n}", Data(f"Source {n}", f"Ziel {n}")) for n in range(10))
document = StreamingStructure(source_locale="en", target_locale="de", items=units)


def load():
    memory = connect_sync(sys.argv[1], min_size=1)
    try:
        return memory.load_sync(document, progress=False, batch_size=3).units_read
    finally:
        memory.close_sync()  # before the report: its log line goes to the standard output


# MemoryLoad._run holds the walks; its flush_batch writes each batch.
pause_at_call("flush_batch", 1, ("_run", "walks"))
close_while_inside(lambda: frame_local("_run", "walks")[-1], load)
"""


def test_a_load_whose_walk_is_closed_between_batches_stores_nothing(memory, sql, fresh_dsn):
    memory.setup_sync()
    report = run_child(LOAD_CHILD, fresh_dsn)
    assert report["close"] is None  # between two steps, nothing holds the walk
    assert report["error"] == "ValueError: the document's row walk is closed"
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]
