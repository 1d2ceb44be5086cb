"""XLIFF reading: `XliffExtractor` beside translate-toolkit's XLIFF store, in one run.

Rows, per input, each way in a fresh process so its peak RSS is its own:
- pavix: `XliffExtractor(path).extract()` consumed, with the default projection (runtime
  and inline placeholders found), as a user calls it;
- pavix, no placeholders: the same with `runtime_placeholders=False,
  inline_placeholders=False` (units as read);
- translate-toolkit: `xlifffile.parsefile(path)`, then every unit's id, source and target.
Inputs: the corpus XLIFF file (written by a PO converter: every unit carries attributes the
record reader does not take flat, so every unit takes the complex path) and a generated file
of PAVIX_BENCH_XLIFF_MB megabytes (default 50): the corpus body repeated, each repetition's
unit and group ids made unique, with an inline code in every third source. The ways alternate,
the order reversed every other round, three rounds; prints the median and range of each, the
ratio of the medians and each one's peak RSS.
"""

import os
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import (  # noqa: E402
    compare_children,
    ensure_generated,
    print_measurement,
    sized,
    started,
)

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_XLIFF_MB", "50")), 1)
GENERATED_DIR = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))
ROUNDS = sized(3, 1)


def generate(path: Path, megabytes: int) -> None:
    """The corpus file's body repeated until ``megabytes``, ids unique per repetition."""
    text = (corpus_dir() / "xliff" / "glib20.pl.xlf").read_text(encoding="utf-8")
    head, rest = text.split("<body>", 1)
    body, tail = rest.rsplit("</body>", 1)
    coded = re.sub(
        r"(<source>)([^<&]{8,})(</source>)",
        lambda m: (
            m.group(1)
            + '<g id="1" ctype="bold">'
            + m.group(2)[:4]
            + "</g>"
            + m.group(2)[4:]
            + '<x id="2"/>'
            + m.group(3)
        ),
        body,
    )
    templates = [body, coded, body]
    target = megabytes * 1024 * 1024
    temporary = path.with_suffix(".partial")
    with temporary.open("w", encoding="utf-8") as out:
        out.write(head + "<body>")
        written, repetition = 0, 0
        while written < target:
            block = re.sub(r'\bid="', f'id="r{repetition}-', templates[repetition % len(templates)])
            out.write(block)
            written += len(block.encode("utf-8"))
            repetition += 1
        out.write("</body>" + tail)
    temporary.rename(path)


def measure(way: str, path: str) -> None:
    """Runs in the child: reads ``path`` once the given way and prints the measurement."""
    if way.startswith("pavix"):
        from pavix.parsers.xliff import XliffExtractor

        options = {}
        if way == "pavix-plain":
            options = {"runtime_placeholders": False, "inline_placeholders": False}
        start = started()
        units = sum(1 for _ in XliffExtractor(path).extract(**options))
    else:
        from translate.storage.xliff import xlifffile

        start = started()
        store = xlifffile.parsefile(path)
        units = 0
        for unit in store.units:
            unit.getid(), unit.source, unit.target
            units += 1
    print_measurement(units, start)


def main() -> None:
    inputs = sorted((corpus_dir() / "xliff").glob("*.xlf"))
    generated = GENERATED_DIR / f"pavix-bench-xliff-{SIZE_MB}mb.xlf"
    inputs.append(ensure_generated(generated, generate, SIZE_MB))
    script = str(Path(__file__).resolve())
    for path in inputs:
        compare_children(
            script,
            f"{path.name}, XliffExtractor",
            path,
            {"pavix": "pavix", "pavix-plain": "pavix-plain"},
            {"translate-toolkit": "translate-toolkit"},
            ROUNDS,
        )


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
