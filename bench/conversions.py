"""File conversions: pavix's native convert_interchange beside translate-toolkit, in one run.

Rows:
1. Every corpus catalogue (../shared/corpus/po) PO -> XLIFF: convert_interchange beside
   translate-toolkit's po2xliff converter (translate.convert.po2xliff.convertpo), file to
   file.
2. The corpus TMX (../shared/corpus/tmx) TMX -> PO: convert_interchange beside
   translate-toolkit's way of doing it (it ships no tmx2po): its tmxfile store read, each unit
   added to a pofile, the pofile serialised.
3. A generated TMX of PAVIX_BENCH_TMX_MB megabytes (default 1024: the 1 GB figure) converted
   to PO by convert_interchange in a child interpreter, for its own peak RSS. translate-toolkit
   holds the whole document in memory, so it converts a generated TMX of
   PAVIX_BENCH_TOOLKIT_MB megabytes (default 20) of the same kind; the ratio compares
   throughput (milliseconds per MB).
Every row: the two ways alternating with the order reversed every other round, three rounds
(the in-process rows after a full collection, the collector paused); printed: the median and
range of each and the ratio of the medians (translate-toolkit / pavix, above 1: pavix faster).

Generated inputs and every output go to a temporary folder that is removed at the end.
"""

import io
import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import (  # noqa: E402
    alternating_rounds,
    compare_ways,
    comparison_line,
    machine_load,
    print_measurement,
    run_measured,
    sized,
    started,
    timed,
)
from xml_reader import generate_tmx  # noqa: E402  (the TMX benchmarks read the same file)

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_TMX_MB", "1024")), 1)
TOOLKIT_MB = sized(int(os.environ.get("PAVIX_BENCH_TOOLKIT_MB", "20")), 1)
ROUNDS = sized(3, 1)
CHILD_WAYS = {"pavix": "pavix", "translate-toolkit": "toolkit"}


def pavix_convert(source: Path, target: Path, input_format: str, output_format: str) -> int:
    from pavix._nativeformat import convert_interchange

    mode = "gettext" if input_format == "po" else "full"
    return convert_interchange(str(source), str(target), input_format, output_format, mode=mode)


def toolkit_po2xliff(source: Path, target: Path) -> None:
    from translate.convert import po2xliff

    with source.open("rb") as inputfile, target.open("wb") as outputfile:
        po2xliff.convertpo(inputfile, outputfile, None)


def toolkit_tmx2po(source: Path, target: Path) -> int:
    from translate.storage import po, tmx

    with source.open("rb") as inputfile:
        memory = tmx.tmxfile.parsefile(inputfile)
    catalogue = po.pofile()
    for unit in memory.units:
        entry = catalogue.addsourceunit(unit.source)
        entry.target = unit.target
    buffer = io.BytesIO()
    catalogue.serialize(buffer)
    target.write_bytes(buffer.getvalue())
    return len(memory.units)


def row(label: str, pavix_way, toolkit_way, megabytes: float) -> None:
    """The two ways alternating, ROUNDS rounds, beside the throughput of their medians."""
    seconds = compare_ways(
        label,
        {"pavix": timed(pavix_way, True), "translate-toolkit": timed(toolkit_way, True)},
        ROUNDS,
        scale=1e3,
        unit="ms",
    )
    rates = {way: megabytes / statistics.median(values) for way, values in seconds.items()}
    print(f"  {rates['pavix']:.0f} MB/s beside {rates['translate-toolkit']:.1f} MB/s")


def child(way: str, path: Path) -> None:
    """One measured conversion in this fresh interpreter (see _measured_run)."""
    out = path.with_suffix(".po")
    start = started()
    if way == CHILD_WAYS["pavix"]:
        units = pavix_convert(path, out, "tmx", "po")
    else:
        units = toolkit_tmx2po(path, out)
    print_measurement(units, start)
    out.unlink()


def main() -> None:
    corpus = corpus_dir()
    with tempfile.TemporaryDirectory(prefix="pavix-bench-") as folder:
        work = Path(folder)
        catalogues = sized(sorted((corpus / "po").glob("*.po")), [corpus / "po" / "glib20.ga.po"])
        size = sum(p.stat().st_size for p in catalogues) / 1e6
        row(
            f"corpus PO -> XLIFF ({len(catalogues)} catalogues, {size:.1f} MB)",
            lambda: [pavix_convert(p, work / (p.stem + ".xlf"), "po", "xliff") for p in catalogues],
            lambda: [toolkit_po2xliff(p, work / (p.stem + ".t.xlf")) for p in catalogues],
            size,
        )

        memories = sorted((corpus / "tmx").glob("*.tmx"))
        size = sum(p.stat().st_size for p in memories) / 1e6
        row(
            f"corpus TMX -> PO ({len(memories)} files, {size:.1f} MB)",
            lambda: [pavix_convert(p, work / (p.stem + ".po"), "tmx", "po") for p in memories],
            lambda: [toolkit_tmx2po(p, work / (p.stem + ".t.po")) for p in memories],
            size,
        )

        big = work / "generated.tmx"
        print(f"generating {SIZE_MB} MB TMX ...", flush=True)
        generate_tmx(big, SIZE_MB)
        small = work / "generated-small.tmx"
        generate_tmx(small, TOOLKIT_MB)
        # Each side on its own size, alternating in fresh interpreters: the row compares
        # milliseconds per megabyte, so its ratio is the ratio of the throughputs.
        kept = {"pavix": [], "translate-toolkit": []}

        def per_megabyte(way: str, path: Path, megabytes: int) -> float:
            kept[way].append(run_measured(__file__, CHILD_WAYS[way], path))
            return kept[way][-1]["seconds"] / megabytes

        per_mb = alternating_rounds(
            {
                "pavix": lambda: per_megabyte("pavix", big, SIZE_MB),
                "translate-toolkit": lambda: per_megabyte("translate-toolkit", small, TOOLKIT_MB),
            },
            ROUNDS,
        )
        print(
            comparison_line(
                f"generated TMX -> PO (pavix on {SIZE_MB} MB, translate-toolkit on "
                f"{TOOLKIT_MB} MB)",
                per_mb["pavix"],
                per_mb["translate-toolkit"],
                "translate-toolkit",
                scale=1e3,
                unit="ms/MB",
            )
            + f"; {machine_load()}"
        )
        peak = max(result["peak_mb"] for result in kept["pavix"])
        print(f"  pavix peak RSS {peak:.0f} MB on {SIZE_MB} MB")


if __name__ == "__main__":
    if len(sys.argv) == 3:
        child(sys.argv[1], Path(sys.argv[2]))
    else:
        main()
