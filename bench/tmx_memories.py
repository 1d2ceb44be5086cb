"""Importing real translation memories: `import_tmx` beside translate-toolkit's TMX store and a
bare lxml iterparse pass, on the memories made from the corpus catalogues.

Each catalogue of the PO corpus (../shared/corpus/po) becomes one TMX memory through
translate-toolkit's own converter (`po2tmx`, the target language taken from the file name),
written once to PAVIX_BENCH_TMP (default /tmp) and reused. The memories are read one after
the other, as one input, with the ways and the printout of importers.py: each way in a fresh
interpreter, the ways alternating with the order reversed every other round,
PAVIX_BENCH_RUNS rounds (default 5), the median run and the range, the ratios to the peer
and to lxml's pass. PAVIX_BENCH_WAYS limits the ways as there. Those runs include each side's
first-call loading of its libraries; a second pair of rows reads the memories in one warm
interpreter (import_tmx, then with placeholders off, beside translate-toolkit's store and a
bare lxml iterparse pass), the ways alternating the same way, seven rounds, the collector
paused while timing.
"""

import subprocess
import sys
from pathlib import Path

import importers
from _measured_run import compare_ways, sized, timed

WARM_ROUNDS = sized(7, 1)


def memories() -> list[Path]:
    """One TMX memory per corpus catalogue, made by po2tmx on first use."""
    folder = importers.GENERATED_DIR / "pavix-bench-memories"
    folder.mkdir(exist_ok=True)
    converter = Path(sys.executable).with_name("po2tmx")
    made = []
    catalogues = importers.corpus_files("po")
    for catalogue in sized(catalogues, catalogues[:2]):
        memory = folder / f"{catalogue.stem}.tmx"
        if not memory.exists():
            language = catalogue.stem.rsplit(".", 1)[-1].replace("_", "-")
            partial = memory.with_suffix(".partial")
            subprocess.run(
                [converter, "--progress=none", "-l", language, catalogue, partial],
                check=True,
                stdout=subprocess.DEVNULL,
            )
            partial.rename(memory)
        made.append(memory)
    return made


def warm_rows(paths: list[Path]) -> None:
    """The same reads in this interpreter, every library loaded and each way run once before
    the clock: the figure without the first call's loading, which dominates files this small."""
    from lxml import etree
    from translate.storage import tmx

    from pavix.importers import import_tmx

    def pavix_way(**options):
        return lambda: [import_tmx(str(path), progress=False, **options) for path in paths]

    def toolkit():
        # Its units are built lazily over the element tree: the texts are read, as a user
        # of the units would.
        return [
            (unit.source, unit.target)
            for path in paths
            for unit in tmx.tmxfile.parsefile(str(path)).units
        ]

    def bare_iterparse():
        for path in paths:
            for _event, element in etree.iterparse(str(path)):
                element.clear()

    ways = {
        "import_tmx": pavix_way(),
        "translate-toolkit": toolkit,
        "lxml iterparse": bare_iterparse,
    }
    off = pavix_way(runtime_placeholders=False, inline_placeholders=False)
    for way in (*ways.values(), off):
        way()
    label = f"catalogue memories, warm, in one interpreter ({len(paths)} files)"
    compare_ways(label, {name: timed(way, True) for name, way in ways.items()}, WARM_ROUNDS)
    ways["import_tmx"] = off
    label = f"the same, placeholders off ({len(paths)} files)"
    compare_ways(label, {name: timed(way, True) for name, way in ways.items()}, WARM_ROUNDS)


def main() -> None:
    paths = memories()
    importers.report("tmx", f"catalogue memories, {len(paths)} files", paths)
    warm_rows(paths)


if __name__ == "__main__":
    main()
