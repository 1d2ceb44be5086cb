"""Regeneration of PO originals beside translate-toolkit's `pomerge`, on the same files in
one run.

Both tools get the original catalogue and a catalogue that holds the translations (the
original with every other msgstr filled), and write the merged catalogue:
- pavix: `pavix.stream.po(translations)` (units read as the rewrite asks for them) then
  `pavix.parse.write.regen.po(document, original, output)`;
- pomerge: `pomerge -t original -i translations -o output`.
Inputs: the corpus PO catalogues and a generated catalogue of PAVIX_BENCH_REGEN_PO_MB
megabytes (default 20): the corpus entries repeated, each repetition under its own msgctxt.
Each pass runs in a fresh process so its peak RSS is its own. Prints seconds, peak RSS and
the ratios.
"""

import os
import subprocess
import sys
import time
from pathlib import Path

import po_reader  # the generated-catalogue maker of the PO reading benchmark
from _corpus import corpus_dir

SIZE_MB = int(os.environ.get("PAVIX_BENCH_REGEN_PO_MB", "20"))
WORK = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp")) / "pavix-bench-regen"

PAVIX = """
import sys
import pavix.stream
import pavix.parse.write.regen as regen
document = pavix.stream.po(sys.argv[1])
regen.po(document, sys.argv[2], sys.argv[3])
"""


def translations_of(original: Path, path: Path) -> None:
    import polib

    catalogue = polib.pofile(str(original), wrapwidth=0)
    for number, entry in enumerate(catalogue):
        if number % 2 and not entry.msgid_plural:
            entry.msgstr = "«" + entry.msgid
    catalogue.save(str(path))


def measured(command: list[str]) -> tuple[float, float]:
    """Seconds and peak RSS (MB) of one child process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status:
        sys.exit(f"failed: {' '.join(command)}")
    return elapsed, usage.ru_maxrss / 1024


def main() -> None:
    WORK.mkdir(parents=True, exist_ok=True)
    originals = sorted((corpus_dir() / "po").glob("*.po"))
    generated = WORK / f"generated-{SIZE_MB}mb.po"
    if not generated.exists():
        po_reader.generate_catalogue(generated, SIZE_MB, originals)
    print(f"{'input':28} {'pavix s':>8} {'pomerge s':>10} {'ratio':>6} {'pavix MB':>9} "
          f"{'pomerge MB':>11}")  # fmt: skip
    for original in [*originals, generated]:
        translations = WORK / f"{original.stem}.translations.po"
        translations_of(original, translations)
        ours = measured(
            [sys.executable, "-c", PAVIX, str(translations), str(original), str(WORK / "a.po")]
        )
        theirs = measured(
            [str(Path(sys.executable).parent / "pomerge"), "-t", str(original), "-i",
             str(translations), "-o", str(WORK / "b.po")]
        )  # fmt: skip
        print(
            f"{original.name:28} {ours[0]:8.2f} {theirs[0]:10.2f} {theirs[0] / ours[0]:6.1f} "
            f"{ours[1]:9.0f} {theirs[1]:11.0f}"
        )


if __name__ == "__main__":
    main()
