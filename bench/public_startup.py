"""What a new user's first script costs: start-up of the public modules and a catalogue read
through `pavix.parse.po`, each beside `polib` in the same run.

Every figure is the CPU time (user + system) of fresh interpreters, pavix and polib taking
turns, the order reversed every other round, PAVIX_BENCH_STARTUP_RUNS rounds (default 21);
each row prints the median and range of both and the ratio polib ÷ pavix:
1. `import pavix.parse` (and `pavix.stream`, `pavix.convert`, `pavix.logic`), the CPU the
   import takes inside the interpreter, beside `import polib` (target: `pavix.parse` under
   25 ms).
2. The whole command `python -c "import pavix; pavix.parse.po(p)"` against
   `python -c "import polib; polib.pofile(p)"` on corpus catalogues of 14 KB and 147 KB, the
   CPU of the whole process (target: ratio at least 1.0).
3. The floor: `python -c "import pavix.pavixcore"` (loading the extension and its shared
   libraries) beside `python -c "pass"`.
"""

import os
import resource
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import alternating_rounds, comparison_line  # noqa: E402

RUNS = int(os.environ.get("PAVIX_BENCH_STARTUP_RUNS", "21"))
IMPORT_TIMER = (
    "import time; started = time.process_time(); import {module}; "
    "print(time.process_time() - started)"
)
CATALOGUES = ("glib20.ga.po", "glib20.fr.po")  # 14 KB and 147 KB


def import_cpu(module):
    done = subprocess.run(
        [sys.executable, "-c", IMPORT_TIMER.format(module=module)],
        capture_output=True,
        text=True,
        check=True,
    )
    return float(done.stdout.strip())


def process_cpu(code):
    """User + system CPU seconds of a child interpreter running ``code``."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([sys.executable, "-c", code], check=True, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def row(label, measure, ours, peer, peer_label, target=""):
    seconds = alternating_rounds(
        {"pavix": lambda: measure(ours), "peer": lambda: measure(peer)}, RUNS
    )
    print(comparison_line(label, seconds["pavix"], seconds["peer"], peer_label, target, 1e3, "ms"))


def main():
    print(f"load average {os.getloadavg()[0]:.2f}, {RUNS} rounds, CPU time")
    for module in ("pavix.parse", "pavix.stream", "pavix.convert", "pavix.logic"):
        target = "pavix under 25 ms" if module == "pavix.parse" else ""
        row(f"import {module}", import_cpu, module, "polib", "import polib", target)
    for name in CATALOGUES:
        catalogue = corpus_dir() / "po" / name
        row(
            f"whole process, {name} ({catalogue.stat().st_size // 1024} KB)",
            process_cpu,
            f"import pavix; pavix.parse.po({str(catalogue)!r})",
            f"import polib; polib.pofile({str(catalogue)!r})",
            "polib",
            ">= 1.00x",
        )
    row("floor: import pavix.pavixcore", process_cpu, "import pavix.pavixcore", "pass", "empty")
    print(f"load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
