"""What a new user's first script costs: start-up of the public modules and one small
catalogue read through `pavix.parse.po`, each beside `polib` in the same run.

Rows, every figure from fresh interpreters, pavix and its peer alternating, the median of
PAVIX_BENCH_STARTUP_RUNS runs (default 21):
1. `import pavix.parse` (and `pavix.stream`, `pavix.convert`, `pavix.logic`), timed inside
   the interpreter (target: `pavix.parse` under 25 ms), beside `import polib`.
2. The whole command `python -c "import pavix; pavix.parse.po(p)"` against
   `python -c "import polib; polib.pofile(p)"` on the corpus's smallest catalogue, wall time
   of the process (target: ratio polib ÷ pavix at least 1.0).
3. The floor: `python -c "import pavix.pavixcore"` (loading the extension and its shared
   libraries) and `python -c "pass"`.
Prints milliseconds, ratios and the load average.
"""

import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402

RUNS = int(os.environ.get("PAVIX_BENCH_STARTUP_RUNS", "21"))
IMPORT_TIMER = (
    "import time; started = time.perf_counter(); import {module}; "
    "print(time.perf_counter() - started)"
)


def import_seconds(module):
    done = subprocess.run(
        [sys.executable, "-c", IMPORT_TIMER.format(module=module)],
        capture_output=True,
        text=True,
        check=True,
    )
    return float(done.stdout.strip())


def process_seconds(code):
    started = time.perf_counter()
    subprocess.run([sys.executable, "-c", code], check=True)
    return time.perf_counter() - started


def alternating(measure, pavix_arg, peer_arg):
    """Medians of ``measure`` over the two arguments, run in turn."""
    ours, theirs = [], []
    for _ in range(RUNS):
        ours.append(measure(pavix_arg))
        theirs.append(measure(peer_arg))
    return statistics.median(ours), statistics.median(theirs)


def main():
    print(f"load average {os.getloadavg()[0]:.2f}, {RUNS} runs each")
    for module in ("pavix.parse", "pavix.stream", "pavix.convert", "pavix.logic"):
        ours, polib = alternating(import_seconds, module, "polib")
        print(f"import {module:<14} {ours * 1e3:7.1f} ms   import polib {polib * 1e3:6.1f} ms")
    catalogue = min((corpus_dir() / "po").glob("*.po"), key=lambda path: path.stat().st_size)
    ours, polib = alternating(
        process_seconds,
        f"import pavix; pavix.parse.po({str(catalogue)!r})",
        f"import polib; polib.pofile({str(catalogue)!r})",
    )
    print(
        f"{catalogue.name} ({catalogue.stat().st_size // 1024} KB), whole process: "
        f"pavix {ours * 1e3:.1f} ms, polib {polib * 1e3:.1f} ms, ratio {polib / ours:.2f}x"
    )
    core, bare = alternating(process_seconds, "import pavix.pavixcore", "pass")
    print(
        f"floor: import pavix.pavixcore {core * 1e3:.1f} ms, empty interpreter {bare * 1e3:.1f} ms"
    )
    print(f"load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
