"""TMX shapes that once took quadratic time, doubled from 1 to 8 MB, beside lxml, in one run.

Shapes (generated once into the temp folder):
- props: one `tu` with a great many `prop` elements;
- variants: one `tu` with a great many `tuv` elements, each in a language of its own;
- languages: a great many units, each bringing a new target language.
Ways, each in a fresh interpreter:
- import_tmx: `pavix.importers.import_tmx(path, progress=False)` (the public call);
- reader: the native `Reader` in full mode, every batch read;
- lxml: `lxml.etree.parse` of the file with every element visited (the peer a user would pick).
Target: linear time, so each doubling of the input about doubles the time (a ratio near 2,
far below the 4 of a quadratic read), and the time stays within a small factor of lxml's.
Every size and way of a shape takes its turn, the order reversed every other round, three
rounds; printed: the median and range of each, and the ratios of the medians.
"""

import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _measured_run import (  # noqa: E402
    child_rounds,
    ensure_generated,
    machine_load,
    print_measurement,
    seconds_of,
    shown,
    sized,
    started,
)

SIZES_MB = sized([1, 2, 4, 8], [0.05, 0.1])
ROUNDS = sized(3, 1)
WAYS = ["import_tmx", "reader", "lxml"]
HEADER = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="bench" '
    'creationtoolversion="1" srclang="en" adminlang="en" datatype="plaintext" '
    'segtype="sentence" o-tmf="x"/><body>\n'
)
SOURCE = '<tuv xml:lang="en"><seg>text</seg></tuv>'


def language(n: int) -> str:
    return f"x-l{n}"


SHAPES = {
    "props": (
        '<tu tuid="one">',
        lambda n: f'<prop type="x-p{n}">value {n}</prop>\n',
        SOURCE + "</tu>\n",
    ),
    "variants": (
        '<tu tuid="one">' + SOURCE,
        lambda n: f'<tuv xml:lang="{language(n)}"><seg>text {n}</seg></tuv>\n',
        "</tu>\n",
    ),
    "languages": (
        "",
        lambda n: (
            f'<tu tuid="u{n}">{SOURCE}<tuv xml:lang="{language(n)}"><seg>t</seg></tuv></tu>\n'
        ),
        "",
    ),
}


def generator(shape: str):
    opening, piece, closing = SHAPES[shape]

    def generate(path: Path, megabytes: int) -> None:
        target = megabytes * 1024 * 1024
        with path.open("w", encoding="utf-8") as out:
            out.write(HEADER + opening)
            written, n = 0, 0
            while written < target:
                text = piece(n)
                out.write(text)
                written += len(text)
                n += 1
            out.write(closing + "</body></tmx>\n")

    return generate


def measure(way: str, path: Path) -> None:
    start = started()
    units = 0
    if way == "import_tmx":
        from pavix.importers import import_tmx

        units = len(import_tmx(str(path), progress=False).data)
    elif way == "reader":
        from pavix import _nativeformat

        reader = _nativeformat.Reader(str(path), "tmx", None, None, "full")
        while batch := reader.read_batch(1024):
            units += len(batch)
    elif way == "lxml":
        from lxml import etree

        units = sum(1 for _ in etree.parse(str(path)).iter())
    else:
        raise SystemExit(f"unknown way {way}")
    print_measurement(units, start)


def main() -> None:
    for shape in SHAPES:
        print(f"{shape} ({ROUNDS} rounds, every size and way taking turns; {machine_load()}):")
        paths = {}
        for size in SIZES_MB:
            path = Path(tempfile.gettempdir()) / f"pavix-bench-hostile-{shape}-{size}mb.tmx"
            paths[size] = ensure_generated(path, generator(shape), size)
        ways = {(size, way): (way, paths[size]) for size in SIZES_MB for way in WAYS}
        seconds = seconds_of(child_rounds(__file__, ways, ROUNDS))
        median = {key: statistics.median(values) for key, values in seconds.items()}
        previous = None
        for size in SIZES_MB:
            line = "  ".join(f"{way} {shown(seconds[size, way])}" for way in WAYS)
            vs_lxml = median[size, "import_tmx"] / median[size, "lxml"]
            growth = ""
            if previous:
                growth = "  doubling: " + ", ".join(
                    f"{way} x{median[size, way] / median[previous, way]:.2f}"
                    for way in ("import_tmx", "reader")
                )
            print(f"  {size} MB: {line}  import_tmx/lxml {vs_lxml:.1f}{growth}")
            previous = size


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], Path(sys.argv[2]))
    else:
        main()
