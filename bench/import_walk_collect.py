"""An import followed by a full walk of what it read, and the first full collection after it.

A caller that imports a file then reads every unit (its own writer, a QA pass, a search)
meets two costs beyond the import: the walk itself, and every later full `gc.collect()`,
which walks whatever the import and the walk left tracked. Rows, per format, each way in a
fresh interpreter, the ways alternating with the order reversed every other round,
PAVIX_BENCH_RUNS rounds (default 3), median and range:

- pavix, two rows: the default import (`progress=False`), then each unit's source and target
  (and for TMX and XLIFF each target's text): "pavix texts"; the same walk reading every
  inline code of the unit as well (each tag-map entry's id and type, each part of the part
  lists, the targets' codes too): "pavix texts+tags"; and that walk with the collector paused
  while it walks, the bound of building the tag objects. The import runs the same way in all
  three (collector on), and the walk is timed on its own as well, so that the collector's
  share of the walk is not diluted by the import's time. Reading `unit.targets` of a unit that
  has none makes its empty dict, which returns the unit to the collector (a caller could
  make a cycle through it): PAVIX_BENCH_WALK_TARGETS=all reads the targets of every format;
- the peer a user would pick, reading every unit's texts the same way: polib for PO, lxml
  iterparse for TMX and XLIFF (units kept as dicts of their texts, elements cleared),
  json.load for JSON i18n (each string leaf kept under its dotted key: the plain walk of
  tabular_peers.py), csv for
  CSV (a map by id), python-calamine for XLSX (openpyxl, read-only, without it), and
  lxml.html for HTML (each block's text).

Printed per way: import + walk seconds (for pavix the walk's own seconds too), the first full
`gc.collect()` after the walk (the document still alive), and RSS after the walk. Ratios are
taken round by round (the ways of a round ran one after the other) and printed as their median
and range. Targets: the walk reading every tag with the collector on at most 1.5x the same
walk with it paused; every import + walk at least 1x its peer + walk (ratio = peer / pavix);
the collection after the walk under 0.1 s; for the 100 MB PO catalogue RSS after the walk
within 1.5x polib's.

Inputs are those of importers.py (PO of PAVIX_BENCH_IMPORT_MB, default 100; TMX and XLIFF of
PAVIX_BENCH_WALK_INTERCHANGE_MB, default 50) and of tabular_peers.py (JSON, CSV, XLSX and
HTML, sized by its variables). PAVIX_BENCH_FORMATS (comma-separated) limits the formats.
"""

import csv
import gc
import json
import os
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _measured_run import alternating_rounds, machine_load, ratio_shown, sized  # noqa: E402

RUNS = sized(int(os.environ.get("PAVIX_BENCH_RUNS", "3")), 1)
PO_MB = sized(int(os.environ.get("PAVIX_BENCH_IMPORT_MB", "100")), 1)
INTERCHANGE_MB = sized(int(os.environ.get("PAVIX_BENCH_WALK_INTERCHANGE_MB", "50")), 1)
ALL_FORMATS = ("po", "tmx", "xliff", "json_i18n", "csv", "xlsx", "html")
FORMATS = tuple(os.environ.get("PAVIX_BENCH_FORMATS", ",".join(ALL_FORMATS)).split(","))
WALK_TARGETS = os.environ.get("PAVIX_BENCH_WALK_TARGETS", "")


def xlsx_peers() -> list[str]:
    """python-calamine when installed, else openpyxl (the slower of the two)."""
    for module, name in (("python_calamine", "calamine"), ("openpyxl", "openpyxl")):
        try:
            __import__(module)
        except ImportError:
            continue
        return [name]
    return []


PEERS = {
    "po": ["polib"],
    "tmx": ["lxml"],
    "xliff": ["lxml"],
    "json_i18n": ["json"],
    "csv": ["csv"],
    "xlsx": xlsx_peers(),
    "html": ["lxml.html"],
}


def input_path(fmt: str) -> Path:
    if fmt in ("po", "tmx", "xliff"):
        import importers

        return importers.generated(fmt, PO_MB if fmt == "po" else INTERCHANGE_MB)
    import tabular_peers

    return tabular_peers.inputs()[{"json_i18n": "json"}.get(fmt, fmt)]


# ---- the walks -----------------------------------------------------------------------------


def walk_tags(maps, part_lists) -> int:
    read = 0
    for tag_map in maps:
        for tie in tag_map.values():
            _ = tie.id, tie.type
            read += 1
    for parts in part_lists:
        read += len([part for part in parts if part is not None])
    return read


def pavix_walk(document, targets: bool, tags_read: bool) -> int:
    read = 0
    for unit in document.data.values():
        _ = unit.source, unit.target
        for target in unit.targets.values() if targets else ():
            _ = target.text
            if tags_read and target.tags is not None:
                read += walk_tags([target.tags.tag_map], [target.tags.parts])
        tags = unit.tags if tags_read else None
        if tags is not None:
            maps = [tags.source_tag_map, tags.target_tag_map]
            read += walk_tags(maps, [tags.source_parts, tags.target_parts])
    return read


# The pavix ways: the walk of the texts, the walk that reads every tag as well, and the same
# with the collector paused (what building the tag objects costs without the collections
# they set off).
PAVIX_WAYS = ("pavix texts", "pavix texts+tags", "pavix texts+tags, gc paused")


# A pavix way with this suffix imports with the placeholder projection off: what the
# placeholders cost is the difference.
PLACEHOLDERS_OFF = ", placeholders off"
OFF = {"runtime_placeholders": False, "inline_placeholders": False}


def pavix_way(fmt: str, way: str, path: Path):
    """The document, its unit count and the seconds of the walk alone."""
    from pavix import importers

    off = way.endswith(PLACEHOLDERS_OFF)
    way = way.removesuffix(PLACEHOLDERS_OFF)
    options = OFF if off else {}
    document = getattr(importers, f"import_{fmt}")(str(path), progress=False, **options)
    targets = fmt in ("tmx", "xliff") or WALK_TARGETS == "all"
    if way.endswith("gc paused"):
        gc.disable()
    try:
        start = time.perf_counter()
        pavix_walk(document, targets, tags_read=way != "pavix texts")
        walked = time.perf_counter() - start
    finally:
        gc.enable()
    return document, len(document.data), walked


def polib_way(path: Path):
    import polib

    catalogue = polib.pofile(str(path))
    for entry in catalogue:
        _ = entry.msgid, entry.msgstr, entry.msgctxt
        for _form, text in entry.msgstr_plural.items():
            _ = text
    return catalogue, len(catalogue)


def lxml_interchange_way(fmt: str, path: Path):
    from lxml import etree

    xml_lang = "{http://www.w3.org/XML/1998/namespace}lang"
    units = {}
    if fmt == "tmx":
        for _, element in etree.iterparse(str(path), tag="tu"):
            texts = {}
            for tuv in element.iterfind("tuv"):
                segment = tuv.find("seg")
                text = "".join(segment.itertext()) if segment is not None else ""
                texts[tuv.get(xml_lang)] = text
            units[element.get("tuid") or str(len(units))] = texts
            element.clear()
    else:
        for _, element in etree.iterparse(str(path), tag="{*}trans-unit"):
            texts = {}
            for child in element:
                name = etree.QName(child).localname
                if name in ("source", "target"):
                    texts[name] = "".join(child.itertext())
            units[element.get("id")] = texts
            element.clear()
    for texts in units.values():
        for text in texts.values():
            _ = text
    return units, len(units)


def json_way(path: Path):
    import tabular_peers

    units = tabular_peers.json_units(path)
    for key, source in units.items():
        _ = key, source
    return units, len(units)


def csv_way(path: Path):
    with open(path, encoding="utf-8", newline="") as handle:
        units = {row["id"]: row for row in csv.DictReader(handle)}
    for row in units.values():
        _ = row["en"], row["de"]
    return units, len(units)


def xlsx_way(who: str, path: Path):
    if who == "calamine":
        from python_calamine import CalamineWorkbook

        rows = CalamineWorkbook.from_path(str(path)).get_sheet_by_index(0).to_python()
    else:
        import openpyxl

        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        rows = list(book.worksheets[0].iter_rows(values_only=True))
        book.close()
    for row in rows[1:]:
        _ = row[1], row[2]
    return rows, len(rows) - 1


def html_way(path: Path):
    import lxml.html

    blocks = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "title", "dt", "dd"}
    tree = lxml.html.parse(str(path))
    texts = [
        element.text_content().strip()
        for element in tree.iter()
        if isinstance(element.tag, str) and element.tag in blocks
    ]
    texts = [text for text in texts if text]
    for text in texts:
        _ = text
    return (tree, texts), len(texts)


def peer_way(fmt: str, who: str, path: Path):
    if fmt == "po":
        return polib_way(path)
    if fmt in ("tmx", "xliff"):
        return lxml_interchange_way(fmt, path)
    if fmt == "json_i18n":
        return json_way(path)
    if fmt == "csv":
        return csv_way(path)
    if fmt == "xlsx":
        return xlsx_way(who, path)
    return html_way(path)


def rss_mb() -> float:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize() / 1e6


def measure(fmt: str, way: str, path: Path) -> None:
    start, start_cpu = time.perf_counter(), time.process_time()
    walk_alone = None
    if way.removesuffix(PLACEHOLDERS_OFF) in PAVIX_WAYS:
        kept, units, walk_alone = pavix_way(fmt, way, path)
    else:
        kept, units = peer_way(fmt, way, path)
    walked, walked_cpu = time.perf_counter() - start, time.process_time() - start_cpu
    rss = rss_mb()
    start = time.perf_counter()
    gc.collect()
    collected = time.perf_counter() - start
    print(
        json.dumps(
            {
                "units": units,
                "seconds": walked,
                "cpu_seconds": walked_cpu,
                "walk_seconds": walk_alone,
                "collect": collected,
                "rss_mb": rss,
            }
        )
    )
    del kept


def run(fmt: str, way: str, path: Path) -> dict:
    output = subprocess.run(
        [sys.executable, __file__, fmt, way, str(path)], check=True, capture_output=True, text=True
    ).stdout
    return json.loads(output.strip().splitlines()[-1])


def spread(values: list[float], unit: str, digits: int = 2) -> str:
    return (
        f"{statistics.median(values):.{digits}f} {unit} "
        f"[{min(values):.{digits}f}-{max(values):.{digits}f}]"
    )


def report(fmt: str) -> None:
    path = input_path(fmt)
    ways = [*PAVIX_WAYS, *PEERS[fmt]]
    results = alternating_rounds({way: lambda way=way: run(fmt, way, path) for way in ways}, RUNS)
    size = path.stat().st_size / 1e6
    header = f"{fmt} ({path.name}, {size:.0f} MB), {RUNS} runs, median [range], {machine_load()}:"
    print(header, flush=True)
    seconds = {way: [r["seconds"] for r in results[way]] for way in ways}
    cpu = {way: [r["cpu_seconds"] for r in results[way]] for way in ways}
    walk_seconds = {way: [r["walk_seconds"] for r in results[way]] for way in PAVIX_WAYS}
    for way in ways:
        runs = results[way]
        line = f"  {way}: {runs[0]['units']} units, import + walk {spread(seconds[way], 's')}, "
        line += f"CPU {spread(cpu[way], 's')}, "
        if way in PAVIX_WAYS:
            line += f"walk alone {spread(walk_seconds[way], 's', 3)}, "
        line += (
            f"gc.collect() after {spread([r['collect'] for r in runs], 's', 3)} (target < 0.1 s), "
            f"RSS after walk {spread([r['rss_mb'] for r in runs], 'MB', 0)}"
        )
        if way == PAVIX_WAYS[1]:
            # collector on ÷ paused, of the walk alone: the paused way's ratio to this one
            paused = ratio_shown(walk_seconds[PAVIX_WAYS[2]], walk_seconds[way])
            line += f"; walk alone {paused} the time with gc paused (target <= 1.5x)"
        if way not in PAVIX_WAYS:
            for ours in PAVIX_WAYS[:2]:
                ratio = ratio_shown(seconds[ours], seconds[way])
                cpu_ratio = ratio_shown(cpu[ours], cpu[way])
                line += f"; {ours} is {ratio} {way} + walk, CPU {cpu_ratio} (target >= 1x)"
            rss = statistics.median(r["rss_mb"] for r in results[PAVIX_WAYS[0]])
            peer_rss = statistics.median(r["rss_mb"] for r in runs)
            line += f"; RSS {rss / peer_rss:.2f}x {way}'s"
            if fmt == "po":
                line += " (target <= 1.5x)"
        print(line, flush=True)


def main() -> None:
    for fmt in FORMATS:
        report(fmt)


if __name__ == "__main__":
    if len(sys.argv) == 4:
        measure(sys.argv[1], sys.argv[2], Path(sys.argv[3]))
    else:
        main()
