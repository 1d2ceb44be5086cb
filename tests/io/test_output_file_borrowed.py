"""The atomic output's native object while a writer is inside it: an XLSX export fed by a
document whose iterator pauses mid-write, and a second thread that reaches the output through
the export's frame and calls a step on it. The step is refused and changes nothing; the export
publishes the whole workbook and leaves no staged file. A discard while the output's own sync
or publication is in the file system is refused the same way. Each case runs in a child
process judged by its exit status (see mid_call_close)."""

import json
import os
import subprocess
import sys

import openpyxl
import pytest
from c_shim import build_shim, preloading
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


# The steps that run in the file system: a shim before the C library's fsync() and linkat()
# (the sync and the publication of an unnamed staged file) stops the step there until the
# test lets it go, so the other thread's discard lands inside the step every time.
SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void wait_at_gate(void) {
  const char* gate = getenv("PAVIX_TEST_GATE");
  if (!gate) return;
  char path[4096];
  strcpy(path, gate);
  strcat(path, "/inside");
  int inside = open(path, O_WRONLY);
  write(inside, "i", 1);
  close(inside);
  strcpy(path, gate);
  strcat(path, "/go");
  int go = open(path, O_RDONLY);
  char byte;
  read(go, &byte, 1);
  close(go);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  wait_at_gate();
  return real(fd);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  static int (*real)(int, const char*, int, const char*, int);
  if (!real) real = (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
  wait_at_gate();
  return real(from_dir, from, to_dir, to, flags);
}
"""

STEP_CHILD = """
import json
import os
import sys
import threading
from pavix.pavixcore import io

step, gate, target = sys.argv[1:]
output = io.create_output_file(os.fsencode(target))
os.write(output.descriptor, b"the whole output")
if step == "publish_output":
    io.sync_output(output)
report = {}

def discard():
    with open(os.path.join(gate, "inside"), "rb") as inside:
        inside.read(1)  # the step is in the file system
    try:
        io.discard_output(output)
        report["discard"] = None
    except RuntimeError as error:
        report["discard"] = str(error)
    with open(os.path.join(gate, "go"), "wb") as go:
        go.write(b"g")

other = threading.Thread(target=discard)
other.start()
os.environ["PAVIX_TEST_GATE"] = gate
getattr(io, step)(output)
del os.environ["PAVIX_TEST_GATE"]
other.join()
if step == "sync_output":
    io.publish_output(output)
print(json.dumps(report))
"""


@pytest.fixture(scope="module")
def gate_shim(tmp_path_factory):
    return build_shim(tmp_path_factory.mktemp("shim"), "gate", SHIM)


@pytest.mark.parametrize("step", ["sync_output", "publish_output"])
def test_a_discard_while_a_step_is_in_the_file_system_is_refused(tmp_path, gate_shim, step):
    gate = tmp_path / "gate"
    gate.mkdir()
    for name in ("inside", "go"):
        os.mkfifo(gate / name)
    target = tmp_path / "out" / "target.txt"
    target.parent.mkdir()
    environment = preloading(gate_shim)
    child = subprocess.run(
        [sys.executable, "-c", STEP_CHILD, step, str(gate), str(target)],
        capture_output=True,
        text=True,
        env=environment,
        timeout=300,
    )
    assert child.returncode == 0, child.stderr
    assert json.loads(child.stdout) == {"discard": "Already borrowed"}
    assert target.read_bytes() == b"the whole output"
    assert os.listdir(target.parent) == ["target.txt"]
