"""The walk that makes a load's row sets, closed by another thread while it is inside a step
(reading the document, which runs interpreter code): the close is refused and changes
nothing, so the load gets the row sets of every unit instead of ending early as if the
document ended there. Runs in a child process judged by its exit status (see
mid_call_close)."""

import pytest
from mid_call_close import BORROWED, run_child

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
