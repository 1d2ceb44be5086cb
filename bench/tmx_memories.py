"""Importing real translation memories: `import_tmx` beside translate-toolkit's TMX store and a
bare lxml iterparse pass, on the memories made from the corpus catalogues.

Each catalogue of the PO corpus (../shared/corpus/po) becomes one TMX memory through
translate-toolkit's own converter (`po2tmx`, the target language taken from the file name),
written once to PAVIX_BENCH_TMP (default /tmp) and reused. The memories are read one after
the other, as one input, with the ways and the printout of importers.py: each way in a fresh
interpreter, the ways alternating with the order reversed every other round,
PAVIX_BENCH_RUNS rounds (default 5), the median run and the range, the ratios to the peer
and to lxml's pass. PAVIX_BENCH_WAYS limits the ways as there.
"""

import subprocess
import sys
from pathlib import Path

import importers


def memories() -> list[Path]:
    """One TMX memory per corpus catalogue, made by po2tmx on first use."""
    folder = importers.GENERATED_DIR / "pavix-bench-memories"
    folder.mkdir(exist_ok=True)
    converter = Path(sys.executable).with_name("po2tmx")
    made = []
    for catalogue in importers.corpus_files("po"):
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


def main() -> None:
    paths = memories()
    importers.report("tmx", f"catalogue memories, {len(paths)} files", paths)


if __name__ == "__main__":
    main()
