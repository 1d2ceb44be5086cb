"""Start-up, memory and the unit attributes common tools write, each beside its peer.

Every figure comes from a fresh interpreter, as a user's script meets it; pavix and its peer
alternate with the order reversed every other round, and the median and range of the runs
are printed with the ratio of the medians (peer / pavix, above 1: pavix faster). Rows:
- start-up: `import pavix.importers` against `import polib`, the cumulative time of
  `python -X importtime` (target: under 25 ms);
- one small catalogue: the library import plus the default `import_po` of the corpus's
  142 KB catalogue, against `import polib` plus `polib.pofile` (target: at least as fast);
- a 100 MB catalogue: the default `import_po` against `polib.pofile`, time and peak RSS
  (target: peak RSS at most 2x polib's);
- 200 MB TMX and XLIFF, with and without TMX `tu@srclang` / XLIFF `approved="yes"` on
  every unit: the default import and `progress=False` against translate-toolkit's stores
  (target: the attribute costs nothing, with/without about 1.0x);
- the writer: peak RSS of `export_po` of a 100 MB document, and of `document.export.xliff`
  (the native writer that keeps the catalogue's PO data), over the RSS the document alone
  holds, beside polib's `save` (target: no second copy of the document, about 1.0x); the
  document is read from the small catalogue's entries repeated, a catalogue gettext accepts.
Large inputs are generated into PAVIX_BENCH_TMP (default /tmp) on first use; sizes follow
PAVIX_BENCH_CATALOGUE_MB (default 100) and PAVIX_BENCH_INTERCHANGE_MB (default 200);
PAVIX_BENCH_RUNS (default 5) sets the runs of the start-up rows, PAVIX_BENCH_LARGE_RUNS
(default 3) the alternating runs of the attribute rows.
"""

import json
import os
import re
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import (  # noqa: E402
    alternating_rounds,
    comparison_line,
    machine_load,
    shown,
    sized,
    spread,
)

CATALOGUE_MB = sized(int(os.environ.get("PAVIX_BENCH_CATALOGUE_MB", "100")), 1)
INTERCHANGE_MB = sized(int(os.environ.get("PAVIX_BENCH_INTERCHANGE_MB", "200")), 1)
RUNS = sized(int(os.environ.get("PAVIX_BENCH_RUNS", "5")), 1)
LARGE_RUNS = sized(int(os.environ.get("PAVIX_BENCH_LARGE_RUNS", "3")), 1)
GENERATED = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))
SMALL_CATALOGUE = "glib20.fr.po"


# ---- inputs -----------------------------------------------------------------------------------


def _repeat_body(source: Path, target: Path, megabytes: int, fresh) -> None:
    """``source``'s units repeated until ``megabytes``, copy ``n`` made by ``fresh(body, n)``."""
    text = source.read_text(encoding="utf-8")
    start = text.index("<body>") + len("<body>")
    end = text.rindex("</body>")
    partial = target.with_suffix(".partial")
    with partial.open("w", encoding="utf-8") as out:
        out.write(text[:start])
        written, copy = 0, 0
        while written < megabytes * 1024 * 1024:
            block = fresh(text[start:end], copy)
            out.write(block)
            written += len(block.encode("utf-8"))
            copy += 1
        out.write(text[end:])
    partial.rename(target)


def _tmx(megabytes: int, with_srclang: bool) -> Path:
    path = GENERATED / f"pavix-bench-srclang-{int(with_srclang)}-{megabytes}mb.tmx"
    if not path.exists():
        print(f"generating {path} ...", flush=True)

        extra = ' srclang="en"' if with_srclang else ""

        def fresh(body, n):
            counter = iter(range(10**9))
            return re.sub(r"<tu>", lambda _: f'<tu tuid="r{n}-{next(counter)}"{extra}>', body)

        _repeat_body(corpus_dir() / "tmx" / "glib20.pl.tmx", path, megabytes, fresh)
    return path


def _xliff(megabytes: int, with_approved: bool) -> Path:
    path = GENERATED / f"pavix-bench-approved-{int(with_approved)}-{megabytes}mb.xlf"
    if not path.exists():
        print(f"generating {path} ...", flush=True)
        # Plural groups are read by the full unit parser whatever their attributes say; the
        # file keeps the single messages, so that the attribute alone decides the road.
        text = (corpus_dir() / "xliff" / "glib20.pl.xlf").read_text(encoding="utf-8")
        singles = re.sub(r"<group\b.*?</group>\s*", "", text, flags=re.S)
        singles = re.sub(r' restype="x-gettext-domain-header"', "", singles)
        singles = re.sub(r' approved="(yes|no)"', ' approved="yes"' * with_approved, singles)
        source = GENERATED / f"pavix-bench-approved-{int(with_approved)}-source.xlf"
        source.write_text(singles, encoding="utf-8")

        def fresh(body, n):
            return re.sub(r'(<trans-unit\b[^>]*?\bid=")', rf"\1r{n}-", body)

        _repeat_body(source, path, megabytes, fresh)
        source.unlink()
    return path


def _catalogue(megabytes: int) -> Path:
    from po_reader import generate_catalogue  # the PO benchmarks' catalogue, shared

    path = GENERATED / f"pavix-bench-{megabytes}mb.po"
    if not path.exists():
        print(f"generating {path} ...", flush=True)
        generate_catalogue(path, megabytes, sorted((corpus_dir() / "po").glob("*.po")))
    return path


def _one_language_catalogue(megabytes: int) -> Path:
    """The small catalogue's entries repeated: a catalogue gettext accepts, as the writers'
    rows need (the shared one joins every language's entries under the first one's header,
    so the plural forms of the others do not fit it)."""
    from po_reader import generate_catalogue

    path = GENERATED / f"pavix-bench-{SMALL_CATALOGUE}-{megabytes}mb.po"
    if not path.exists():
        print(f"generating {path} ...", flush=True)
        generate_catalogue(path, megabytes, [corpus_dir() / "po" / SMALL_CATALOGUE])
    return path


# ---- one measured pass in a child interpreter -------------------------------------------------


def child(way: str, path: str) -> dict:
    """Runs in the child: the library import and the call, timed from the interpreter's start
    of this function; the peak RSS of the process."""
    start = time.perf_counter()
    units = 0
    if way == "pavix-po":
        from pavix.importers import import_po

        units = len(import_po(path).data)
    elif way == "polib-po":
        import polib

        units = len(polib.pofile(path))
    elif way in ("pavix-tmx", "pavix-tmx-nobar", "pavix-xliff", "pavix-xliff-nobar"):
        from pavix import importers

        importer = getattr(importers, "import_" + way.split("-")[1])
        units = len(importer(path, progress=not way.endswith("nobar")).data)
    elif way in ("toolkit-tmx", "toolkit-xliff"):
        if way == "toolkit-tmx":
            from translate.storage.tmx import tmxfile as store_class
        else:
            from translate.storage.xliff import xlifffile as store_class
        store = store_class.parsefile(path)
        units = sum(1 for unit in store.units if (unit.source, unit.target))
    elif way in ("pavix-write", "pavix-write-xliff", "polib-write"):
        return writer_child(way, path)
    else:
        raise ValueError(way)
    seconds = time.perf_counter() - start
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    return {"units": units, "seconds": seconds, "peak_mb": peak_mb}


def writer_child(way: str, path: str) -> dict:
    """Peak RSS after reading the document, then after writing it out again."""
    out = Path(path).with_suffix(".written.xlf" if way == "pavix-write-xliff" else ".written.po")
    if way.startswith("pavix-write"):
        from pavix.exporters.po import export_po
        from pavix.importers import import_po

        document = import_po(path, progress=False)
        read_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
        start = time.perf_counter()
        if way == "pavix-write-xliff":
            document.export.xliff(str(out))
        else:
            export_po(document, str(out))
    else:
        import polib

        document = polib.pofile(path)
        read_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
        start = time.perf_counter()
        document.save(str(out))
    seconds = time.perf_counter() - start
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    out.unlink()
    return {
        "units": len(document.data) if way.startswith("pavix-write") else len(document),
        "seconds": seconds,
        "read_mb": read_mb,
        "peak_mb": peak_mb,
    }


def run(way: str, path: Path) -> dict:
    with open(os.devnull, "w") as sink:
        done = subprocess.run(
            [sys.executable, __file__, "--child", way, str(path)],
            check=True,
            stdout=subprocess.PIPE,
            stderr=sink,
            text=True,
        )
    return json.loads(done.stdout.strip().splitlines()[-1])


def run_wall(way: str, path: Path) -> float:
    """Seconds of the whole child process: interpreter start, library import and the call."""
    start = time.perf_counter()
    run(way, path)
    return time.perf_counter() - start


def import_time_ms(module: str) -> float:
    """The cumulative import time of ``module`` that ``-X importtime`` reports, in ms."""
    done = subprocess.run(
        [sys.executable, "-X", "importtime", "-c", f"import {module}"],
        check=True,
        capture_output=True,
        text=True,
    )
    for line in reversed(done.stderr.splitlines()):
        fields = [field.strip() for field in line.split("|")]
        if len(fields) == 3 and fields[2] == module:
            return int(fields[1]) / 1000
    raise RuntimeError(f"no import time for {module}")


# ---- the rows ---------------------------------------------------------------------------------


def kept_runs(ways: dict[str, tuple[str, Path]], runs: int) -> dict[str, list[dict]]:
    """Each way (label to the child's way and its input) ``runs`` times, alternating with the
    order reversed every other round; every run's result, by label."""
    kept = {label: [] for label in ways}

    def measured(label: str) -> float:
        kept[label].append(run(*ways[label]))
        return kept[label][-1]["seconds"]

    alternating_rounds({label: lambda label=label: measured(label) for label in ways}, runs)
    return kept


def startup_rows() -> None:
    times = alternating_rounds(
        {
            "pavix": lambda: import_time_ms("pavix.importers"),
            "polib": lambda: import_time_ms("polib"),
        },
        RUNS,
    )
    print(f"start-up (python -X importtime, {RUNS} alternating runs; {machine_load()})")
    line = comparison_line(
        "  import pavix.importers", times["pavix"], times["polib"], "polib", unit="ms"
    )
    ours = statistics.median(times["pavix"])
    print(f"{line}; target: under 25 ms ({'met' if ours < 25 else 'missed'})")
    small = corpus_dir() / "po" / SMALL_CATALOGUE
    times = alternating_rounds(
        {
            "import_po": lambda: run_wall("pavix-po", small),
            "polib.pofile": lambda: run_wall("polib-po", small),
        },
        RUNS,
    )
    size_kb = small.stat().st_size / 1024
    print(f"one {size_kb:.0f} KB catalogue, fresh interpreter, import and call ({RUNS} runs)")
    line = comparison_line(
        "  import_po",
        times["import_po"],
        times["polib.pofile"],
        "polib.pofile",
        ">= 1.0x",
        1e3,
        "ms",
    )
    print(line)


def catalogue_rows(path: Path, written: Path) -> None:
    mb = path.stat().st_size / 1e6
    kept = kept_runs(
        {"import_po": ("pavix-po", path), "polib.pofile": ("polib-po", path)}, LARGE_RUNS
    )
    ours, peer = median_run(kept["import_po"]), median_run(kept["polib.pofile"])
    print(f"{path.name} ({mb:.0f} MB, {ours['units']} units, {LARGE_RUNS} runs; {machine_load()})")
    seconds = {label: [result["seconds"] for result in runs] for label, runs in kept.items()}
    print(comparison_line("  import_po", seconds["import_po"], seconds["polib.pofile"], "polib"))
    print(
        f"  peak RSS of the median runs: import_po {ours['peak_mb']:.0f} MB, polib.pofile "
        f"{peer['peak_mb']:.0f} MB, {ours['peak_mb'] / peer['peak_mb']:.2f}x polib's "
        "(target <= 2.0x)"
    )
    writers = {
        "export_po": ("pavix-write", written),
        "export.xliff": ("pavix-write-xliff", written),
        "polib save": ("polib-write", written),
    }
    kept = kept_runs(writers, LARGE_RUNS)
    print(
        f"  writer ({written.name}), peak RSS while writing over RSS of the document read"
        " (median runs):"
    )
    for label, runs in kept.items():
        result = median_run(runs)
        times = [each["seconds"] for each in runs]
        print(
            f"    {label:12} {spread(times)}  read {result['read_mb']:6.0f} MB"
            f"  peak {result['peak_mb']:6.0f} MB  {result['peak_mb'] / result['read_mb']:.2f}x"
        )
    for label in ("export_po", "export.xliff"):
        result = median_run(kept[label])
        print(
            f"    target: {label} holds no second copy"
            f" ({result['peak_mb'] / result['read_mb']:.2f}x, target about 1.0x)"
        )


def per_unit_us(result: dict) -> float:
    return result["seconds"] / result["units"] * 1e6


def median_run(results: list[dict]) -> dict:
    """The run of median time among ``results``."""
    return sorted(results, key=lambda result: result["seconds"])[len(results) // 2]


def attribute_rows(kind: str, attribute: str, without: Path, with_: Path) -> None:
    # The two files hold the same units but not the same number of copies (the attribute
    # makes each copy longer): they are compared per unit, every way alternating.
    print(
        f"{kind.upper()} {INTERCHANGE_MB} MB, without and with {attribute} on every unit"
        f" ({LARGE_RUNS} alternating runs, microseconds per unit; {machine_load()})"
    )
    ways = {}
    for way in (f"pavix-{kind}", f"pavix-{kind}-nobar"):
        ways[f"{way} without"] = (way, without)
        ways[f"{way} with"] = (way, with_)
    ways["translate-toolkit with"] = (f"toolkit-{kind}", with_)
    kept = kept_runs(ways, LARGE_RUNS)
    per_unit = {label: [per_unit_us(result) for result in runs] for label, runs in kept.items()}
    for label, runs in kept.items():
        result = median_run(runs)
        print(
            f"  {label:24} {shown(per_unit[label], unit='us')}/unit"
            f"  peak RSS {result['peak_mb']:6.0f} MB  {result['units']} units"
        )
    for way in (f"pavix-{kind}", f"pavix-{kind}-nobar"):
        plain, marked = per_unit[f"{way} without"], per_unit[f"{way} with"]
        ratio = statistics.median(marked) / statistics.median(plain)
        print(f"    {way} with/without per unit {ratio:.2f}x (target about 1.0x)")
        line = comparison_line(
            f"    {way} with",
            marked,
            per_unit["translate-toolkit with"],
            "translate-toolkit",
            unit="us/unit",
        )
        print(line)


def main() -> None:
    startup_rows()
    catalogue_rows(_catalogue(CATALOGUE_MB), _one_language_catalogue(CATALOGUE_MB))
    attribute_rows("tmx", "tu@srclang", _tmx(INTERCHANGE_MB, False), _tmx(INTERCHANGE_MB, True))
    attribute_rows(
        "xliff", 'approved="yes"', _xliff(INTERCHANGE_MB, False), _xliff(INTERCHANGE_MB, True)
    )


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        print(json.dumps(child(sys.argv[2], sys.argv[3])))
    else:
        main()
