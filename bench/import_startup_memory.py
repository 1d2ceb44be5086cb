"""Start-up, memory and the unit attributes common tools write, each beside its peer.

Every figure comes from a fresh interpreter, as a user's script meets it; pavix and its peer
alternate, and the median of the runs is printed. Rows:
- start-up: `import pavix.importers` against `import polib`, the cumulative time of
  `python -X importtime` (target: under 25 ms);
- one small catalogue: the library import plus the default `import_po` of the corpus's
  142 KB catalogue, against `import polib` plus `polib.pofile` (target: at least as fast);
- a 100 MB catalogue: the default `import_po` against `polib.pofile`, time and peak RSS
  (target: peak RSS at most 2x polib's);
- 200 MB TMX and XLIFF, with and without TMX `tu@srclang` / XLIFF `approved="yes"` on
  every unit: the default import and `progress=False` against translate-toolkit's stores
  (target: the attribute costs nothing, with/without about 1.0x);
- the writer: peak RSS of `export_po` of the 100 MB document, and of `document.export.xliff`
  (the native writer that keeps the catalogue's PO data), over the RSS the document alone
  holds, beside polib's `save` (target: no second copy of the document, about 1.0x).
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

CATALOGUE_MB = int(os.environ.get("PAVIX_BENCH_CATALOGUE_MB", "100"))
INTERCHANGE_MB = int(os.environ.get("PAVIX_BENCH_INTERCHANGE_MB", "200"))
RUNS = int(os.environ.get("PAVIX_BENCH_RUNS", "5"))
LARGE_RUNS = int(os.environ.get("PAVIX_BENCH_LARGE_RUNS", "3"))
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


def alternating(first, second, runs: int) -> tuple[float, float]:
    """Medians of ``first()`` and ``second()`` run in turns."""
    a, b = [], []
    for _ in range(runs):
        a.append(first())
        b.append(second())
    return statistics.median(a), statistics.median(b)


def startup_rows() -> None:
    ours, peer = alternating(
        lambda: import_time_ms("pavix.importers"), lambda: import_time_ms("polib"), RUNS
    )
    print(f"start-up (python -X importtime, median of {RUNS})")
    print(
        f"  import pavix.importers {ours:7.1f} ms   import polib {peer:6.1f} ms"
        f"   target: under 25 ms ({'met' if ours < 25 else 'missed'})"
    )
    small = corpus_dir() / "po" / SMALL_CATALOGUE
    ours, peer = alternating(
        lambda: run_wall("pavix-po", small), lambda: run_wall("polib-po", small), RUNS
    )
    size_kb = small.stat().st_size / 1024
    print(f"one {size_kb:.0f} KB catalogue, fresh interpreter, import and call (median of {RUNS})")
    print(
        f"  import_po {ours * 1000:7.1f} ms   polib.pofile {peer * 1000:7.1f} ms"
        f"   {peer / ours:.2f}x polib (target >= 1.0x)"
    )


def catalogue_rows(path: Path) -> None:
    mb = path.stat().st_size / 1e6
    ours, peer = run("pavix-po", path), run("polib-po", path)
    print(f"{path.name} ({mb:.0f} MB, {ours['units']} units)")
    print(f"  import_po     {ours['seconds']:7.2f} s  peak RSS {ours['peak_mb']:6.0f} MB")
    print(f"  polib.pofile  {peer['seconds']:7.2f} s  peak RSS {peer['peak_mb']:6.0f} MB")
    print(
        f"  time {peer['seconds'] / ours['seconds']:.1f}x polib; peak RSS "
        f"{ours['peak_mb'] / peer['peak_mb']:.2f}x polib's (target <= 2.0x)"
    )
    ours, xliff, peer = (
        run("pavix-write", path),
        run("pavix-write-xliff", path),
        run("polib-write", path),
    )
    print("  writer, peak RSS while writing over RSS of the document read:")
    for label, result in (("export_po", ours), ("export.xliff", xliff), ("polib save", peer)):
        print(
            f"    {label:12} {result['seconds']:7.2f} s  read {result['read_mb']:6.0f} MB"
            f"  peak {result['peak_mb']:6.0f} MB  {result['peak_mb'] / result['read_mb']:.2f}x"
        )
    for label, result in (("export_po", ours), ("export.xliff", xliff)):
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
    # makes each copy longer): they are compared per unit, the runs alternating.
    print(
        f"{kind.upper()} {INTERCHANGE_MB} MB, without and with {attribute} on every unit"
        f" (median of {LARGE_RUNS} alternating runs)"
    )
    marked = {}
    for way in (f"pavix-{kind}", f"pavix-{kind}-nobar"):
        runs = {"without": [], "with": []}
        for _ in range(LARGE_RUNS):
            runs["without"].append(run(way, without))
            runs["with"].append(run(way, with_))
        plain = median_run(runs["without"])
        marked[way] = median_run(runs["with"])
        for label, result in (("without", plain), ("with", marked[way])):
            print(
                f"  {way:18} {label:7} {result['seconds']:7.2f} s"
                f" {per_unit_us(result):6.1f} us/unit  peak RSS {result['peak_mb']:6.0f} MB"
                f"  {result['units']} units"
            )
        ratio = per_unit_us(marked[way]) / per_unit_us(plain)
        print(f"    with/without per unit {ratio:.2f}x (target about 1.0x)")
    peer = run(f"toolkit-{kind}", with_)
    print(
        f"  translate-toolkit  with    {peer['seconds']:7.2f} s {per_unit_us(peer):6.1f} us/unit"
        f"  peak RSS {peer['peak_mb']:6.0f} MB"
    )
    for way, result in marked.items():
        print(f"  {way}: {per_unit_us(peer) / per_unit_us(result):.1f}x translate-toolkit (with)")


def main() -> None:
    startup_rows()
    catalogue_rows(_catalogue(CATALOGUE_MB))
    attribute_rows("tmx", "tu@srclang", _tmx(INTERCHANGE_MB, False), _tmx(INTERCHANGE_MB, True))
    attribute_rows(
        "xliff", 'approved="yes"', _xliff(INTERCHANGE_MB, False), _xliff(INTERCHANGE_MB, True)
    )


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        print(json.dumps(child(sys.argv[2], sys.argv[3])))
    else:
        main()
