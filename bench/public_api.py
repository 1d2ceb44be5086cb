"""The public face: the cost of `import pavix`, and whole catalogues through the public calls.

1. `import pavix` in a fresh interpreter (target: under 30 ms), the median of 15 runs, with
   the modules it loaded (no extension, no reader). Beside it `import pavix.parse`, which
   loads the extensions and the readers' vocabularies.
2. On each corpus PO catalogue, in one run: `pavix.parse.po(path, progress=False)` beside
   `polib.pofile(path)`, the peer a user would pick.
3. The JSON document dump of the largest catalogue: `Pavix(document).output("x.json")` beside
   `json.dump` of the same tree built with `dataclasses.asdict`, as a user without pavix would.
The ways of each row alternate, the order reversed every other round (15 rounds for the
imports, 3 for the calls); prints the median and range in milliseconds and the ratio of the
medians (peer / pavix, above 1: pavix faster).
"""

import dataclasses
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import (
    alternating_rounds,
    comparison_line,
    machine_load,
    median_line,
    sized,
    timed,
)

RUNS = sized(15, 1)
ROUNDS = sized(3, 1)
IMPORT_TIMER = (
    "import sys, time; started = time.perf_counter(); import {module}; "
    "elapsed = time.perf_counter() - started; "
    "print(elapsed, sum(1 for m in sys.modules if m.startswith('pavix')), "
    "'pavix.pavixcore' in sys.modules or 'pavix._nativeformat' in sys.modules)"
)


def import_cost(module: str, details: dict) -> float:
    """Seconds of ``import module`` in a fresh interpreter; its module count and whether the
    extension was loaded go to ``details``."""
    done = subprocess.run(
        [sys.executable, "-c", IMPORT_TIMER.format(module=module)],
        capture_output=True,
        text=True,
        check=True,
    )
    seconds, count, native = done.stdout.split()
    details[module] = (int(count), native == "True")
    return float(seconds)


def main() -> None:
    import polib

    import pavix

    details = {}
    modules = ("pavix", "pavix.parse")
    costs = alternating_rounds(
        {module: lambda module=module: import_cost(module, details) for module in modules}, RUNS
    )
    for module in modules:
        count, native = details[module]
        target = " (target < 30 ms)" if module == "pavix" else ""
        row = median_line(f"import {module:<12}", costs[module], 1e3, "ms")
        print(f"{row}{target}  modules {count:3d}  extension {native}")

    catalogues = sorted((corpus_dir() / "po").glob("*.po"))
    catalogues = sized(catalogues, catalogues[:2])
    print(f"\npavix.parse.po beside polib.pofile, {ROUNDS} alternating rounds; {machine_load()}")
    for path in catalogues:
        seconds = alternating_rounds(
            {
                "pavix": timed(lambda path=path: pavix.parse.po(str(path), progress=False)),
                "polib": timed(lambda path=path: polib.pofile(str(path))),
            },
            ROUNDS,
        )
        print(
            comparison_line(
                f"{path.name:<22}", seconds["pavix"], seconds["polib"], "polib", "", 1e3, "ms"
            )
        )

    largest = max(catalogues, key=lambda path: path.stat().st_size)
    document = pavix.parse.po(str(largest), progress=False)
    with tempfile.TemporaryDirectory() as folder:
        target = Path(folder) / "dump.json"

        def peer_dump():
            tree = {f.name: getattr(document, f.name) for f in dataclasses.fields(document)}
            tree["data"] = {key: dataclasses.asdict(unit) for key, unit in document.data.items()}
            with open(target, "w", encoding="utf-8") as out:
                json.dump(tree, out, indent=2, ensure_ascii=False, default=str)

        seconds = alternating_rounds(
            {
                "Pavix.output": timed(lambda: pavix.Pavix(document).output(target)),
                "asdict + json.dump": timed(peer_dump),
            },
            ROUNDS,
        )
    print(
        "\n"
        + comparison_line(
            f"document dump of {largest.name}",
            seconds["Pavix.output"],
            seconds["asdict + json.dump"],
            "asdict + json.dump",
            "",
            1e3,
            "ms",
        )
    )


if __name__ == "__main__":
    main()
