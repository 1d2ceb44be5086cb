"""File conversions: pavix's native convert_interchange beside translate-toolkit, in one run.

Rows:
1. Every corpus catalogue (../shared/corpus/po) PO -> XLIFF: convert_interchange beside
   translate-toolkit's po2xliff converter (translate.convert.po2xliff.convertpo), file to
   file. Best of three.
2. The corpus TMX (../shared/corpus/tmx) TMX -> PO: convert_interchange beside
   translate-toolkit's way of doing it (it ships no tmx2po): its tmxfile store read, each unit
   added to a pofile, the pofile serialised. Best of three.
3. A generated TMX of PAVIX_BENCH_TMX_MB megabytes (default 1024: the 1 GB figure) converted
   to PO by convert_interchange in a child interpreter, for its own peak RSS. translate-toolkit
   holds the whole document in memory, so it converts a generated TMX of
   PAVIX_BENCH_TOOLKIT_MB megabytes (default 20) of the same kind; the ratio compares
   throughput (MB/s).

Generated inputs and every output go to a temporary folder that is removed at the end.
"""

import gc
import io
import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import print_measurement, run_measured, throughput_line  # noqa: E402
from xml_reader import generate_tmx  # noqa: E402  (the TMX benchmarks read the same file)

SIZE_MB = int(os.environ.get("PAVIX_BENCH_TMX_MB", "1024"))
TOOLKIT_MB = int(os.environ.get("PAVIX_BENCH_TOOLKIT_MB", "20"))


def best_of(function, rounds=3):
    best = float("inf")
    for _ in range(rounds):
        gc.collect()
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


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


def row(label: str, pavix_seconds: float, toolkit_seconds: float, megabytes: float) -> None:
    print(
        f"{label}: pavix {pavix_seconds * 1000:.1f} ms ({megabytes / pavix_seconds:.0f} MB/s), "
        f"translate-toolkit {toolkit_seconds * 1000:.1f} ms "
        f"({megabytes / toolkit_seconds:.1f} MB/s), {toolkit_seconds / pavix_seconds:.0f}x"
    )


def child(way: str, path: Path) -> None:
    """One measured conversion in this fresh interpreter (see _measured_run)."""
    out = path.with_suffix(".po")
    start = time.perf_counter()
    if way == "pavix":
        units = pavix_convert(path, out, "tmx", "po")
    else:
        units = toolkit_tmx2po(path, out)
    print_measurement(units, start)
    out.unlink()


def main() -> None:
    corpus = corpus_dir()
    with tempfile.TemporaryDirectory(prefix="pavix-bench-") as folder:
        work = Path(folder)
        catalogues = sorted((corpus / "po").glob("*.po"))
        size = sum(p.stat().st_size for p in catalogues) / 1e6
        pavix_time = best_of(
            lambda: [pavix_convert(p, work / (p.stem + ".xlf"), "po", "xliff") for p in catalogues]
        )
        toolkit_time = best_of(
            lambda: [toolkit_po2xliff(p, work / (p.stem + ".t.xlf")) for p in catalogues]
        )
        row(
            f"corpus PO -> XLIFF ({len(catalogues)} catalogues, {size:.1f} MB)",
            pavix_time,
            toolkit_time,
            size,
        )

        memories = sorted((corpus / "tmx").glob("*.tmx"))
        size = sum(p.stat().st_size for p in memories) / 1e6
        pavix_time = best_of(
            lambda: [pavix_convert(p, work / (p.stem + ".po"), "tmx", "po") for p in memories]
        )
        toolkit_time = best_of(
            lambda: [toolkit_tmx2po(p, work / (p.stem + ".t.po")) for p in memories]
        )
        row(
            f"corpus TMX -> PO ({len(memories)} files, {size:.1f} MB)",
            pavix_time,
            toolkit_time,
            size,
        )

        big = work / "generated.tmx"
        print(f"generating {SIZE_MB} MB TMX ...", flush=True)
        generate_tmx(big, SIZE_MB)
        pavix = run_measured(__file__, "pavix", big)
        print(throughput_line("generated TMX -> PO, pavix", big, pavix))
        big.unlink()
        small = work / "generated-small.tmx"
        generate_tmx(small, TOOLKIT_MB)
        toolkit = run_measured(__file__, "toolkit", small)
        print(throughput_line("generated TMX -> PO, translate-toolkit", small, toolkit))
        pavix_rate = SIZE_MB / pavix["seconds"]
        toolkit_rate = TOOLKIT_MB / toolkit["seconds"]
        print(
            f"generated TMX -> PO throughput ratio: {pavix_rate / toolkit_rate:.0f}x "
            f"(pavix on {SIZE_MB} MB, translate-toolkit on {TOOLKIT_MB} MB); "
            f"pavix peak RSS {pavix['peak_mb']:.0f} MB"
        )


if __name__ == "__main__":
    if len(sys.argv) == 3:
        child(sys.argv[1], Path(sys.argv[2]))
    else:
        main()
