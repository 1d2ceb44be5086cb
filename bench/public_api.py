"""The public face: the cost of `import pavix`, and whole catalogues through the public calls.

1. `import pavix` in a fresh interpreter (target: under 30 ms), the median of 15 runs, with
   the modules it loaded (no extension, no reader). Beside it `import pavix.parse`, which
   loads the extensions and the readers' vocabularies.
2. On each corpus PO catalogue, in one run: `pavix.parse.po(path, progress=False)` beside
   `polib.pofile(path)`, the peer a user would pick.
3. The JSON document dump of the largest catalogue: `Pavix(document).output("x.json")` beside
   `json.dump` of the same tree built with `dataclasses.asdict`, as a user without pavix would.
Prints milliseconds and ratios.
"""

import dataclasses
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from _corpus import corpus_dir

RUNS = 15
IMPORT_TIMER = (
    "import sys, time; started = time.perf_counter(); import {module}; "
    "elapsed = time.perf_counter() - started; "
    "print(elapsed, sum(1 for m in sys.modules if m.startswith('pavix')), "
    "'pavix.pavixcore' in sys.modules or 'pavix._nativeformat' in sys.modules)"
)


def import_cost(module: str) -> tuple[float, int, bool]:
    samples = []
    for _ in range(RUNS):
        done = subprocess.run(
            [sys.executable, "-c", IMPORT_TIMER.format(module=module)],
            capture_output=True,
            text=True,
            check=True,
        )
        seconds, count, native = done.stdout.split()
        samples.append(float(seconds))
    return statistics.median(samples) * 1000, int(count), native == "True"


def best_of(step, runs: int = 3) -> float:
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        step()
        times.append(time.perf_counter() - started)
    return min(times) * 1000


def main() -> None:
    import polib

    import pavix

    for module in ("pavix", "pavix.parse"):
        ms, count, native = import_cost(module)
        target = " (target < 30 ms)" if module == "pavix" else ""
        print(f"import {module:<12} {ms:7.1f} ms{target}  modules {count:3d}  extension {native}")

    catalogues = sorted((corpus_dir() / "po").glob("*.po"))
    print(f"\n{'catalogue':<22} {'pavix.parse.po':>15} {'polib.pofile':>13} {'ratio':>7}")
    for path in catalogues:
        ours = best_of(lambda path=path: pavix.parse.po(str(path), progress=False))
        peer = best_of(lambda path=path: polib.pofile(str(path)))
        print(f"{path.name:<22} {ours:12.1f} ms {peer:10.1f} ms {peer / ours:6.1f}x")

    largest = max(catalogues, key=lambda path: path.stat().st_size)
    document = pavix.parse.po(str(largest), progress=False)
    with tempfile.TemporaryDirectory() as folder:
        target = Path(folder) / "dump.json"

        def peer_dump():
            tree = {f.name: getattr(document, f.name) for f in dataclasses.fields(document)}
            tree["data"] = {key: dataclasses.asdict(unit) for key, unit in document.data.items()}
            with open(target, "w", encoding="utf-8") as out:
                json.dump(tree, out, indent=2, ensure_ascii=False, default=str)

        ours = best_of(lambda: pavix.Pavix(document).output(target))
        peer = best_of(peer_dump)
    print(
        f"\ndocument dump of {largest.name}: Pavix.output {ours:.1f} ms, "
        f"asdict + json.dump {peer:.1f} ms, ratio {peer / ours:.1f}x"
    )


if __name__ == "__main__":
    main()
