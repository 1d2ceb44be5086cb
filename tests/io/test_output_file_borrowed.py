"""The atomic output's native object while a writer is inside it: an XLSX export fed by a
document whose iterator pauses mid-write, and a second thread that reaches the output through
the export's frame and calls a step on it. The step is refused and changes nothing; the export
publishes the whole workbook and leaves no staged file. Each case runs in a child process
judged by its exit status (see mid_call_close)."""

import openpyxl
import pytest
from mid_call_close import BORROWED, run_child

CHILD = """
import functools
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix.data.structure import Data, StreamingStructure
from pavix.exporters import export_xlsx
from pavix.pavixcore import io

step, output = sys.argv[1:]

def items():
    for n in range(6):
        if n == 3:
            pause()
        yield f"u{n}", Data(source=f"Source {n}", target=f"Ziel {n}")

def reach():
    native = frame_local("_export", "output")._output
    if step == "descriptor":
        return functools.partial(getattr, native, "descriptor")
    return functools.partial(getattr(io, step), native)

document = StreamingStructure(source_locale="en", target_locale="de", items=items())
close_while_inside(reach, lambda: export_xlsx(document, output), method="__call__")
"""


@pytest.mark.parametrize(
    ("step", "refusal"),
    [
        ("discard_output", BORROWED),
        ("sync_output", BORROWED),
        ("publish_output", BORROWED),
        ("descriptor", "RuntimeError: Already mutably borrowed"),
    ],
)
def test_a_step_on_the_output_mid_write_is_refused(tmp_path, step, refusal):
    output = tmp_path / "out.xlsx"
    report = run_child(CHILD, step, str(output))
    assert report["close"] == refusal
    assert report["error"] is None
    rows = list(openpyxl.load_workbook(output).active.iter_rows(values_only=True))
    assert [row[1:3] for row in rows[1:]] == [(f"Source {n}", f"Ziel {n}") for n in range(6)]
    assert sorted(path.name for path in tmp_path.iterdir()) == ["out.xlsx"]
