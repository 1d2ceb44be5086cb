"""An import followed by a full walk of what it read, and the first full collection after it.

A caller that imports a file then reads every unit (its own writer, a QA pass, a search)
meets two costs beyond the import: the walk itself, and every later full `gc.collect()`,
which walks whatever the import and the walk left tracked. Each way runs in a fresh
interpreter, the ways alternating with the order reversed every other round,
PAVIX_BENCH_RUNS rounds (default 3); the import and the walk are timed apart.

- pavix, three ways: the default import (`progress=False`), then each unit's source and
  target (and for TMX and XLIFF each target's text): "pavix texts"; the same walk reading
  every inline code of the unit as well (each tag-map entry's id and type, each part of the
  part lists, the targets' codes too): "pavix texts+tags"; and that import with the walk alone
  run with the collector paused: "pavix texts+tags, walk paused", the bound of the walk
  without the collections it sets off. Reading `unit.targets` of a unit that has none makes
  its empty dict: PAVIX_BENCH_WALK_TARGETS=all reads the targets of every format;
- the peer a user would pick, reading every unit's texts the same way: polib for PO, lxml
  iterparse for TMX and XLIFF (units kept as dicts of their texts, elements cleared),
  json.load and a plain walk keeping each string leaf under its dotted key for JSON i18n
  (the peer of tabular_peers.py), csv for CSV (a map by id), python-calamine for XLSX
  (openpyxl, read-only, without it), and lxml.html for HTML (each block's text).

Rows per format, each a ratio taken in every round between the ways of that round, printed as
the median [range] of the rounds:

- the walk alone with the collector on ÷ paused (target <= 1.5x);
- import + walk of the peer ÷ pavix's, for the walk of the texts and the walk with tags
  (target >= 1x);
- per way: import and walk seconds, the first full `gc.collect()` after the walk (the document
  still alive; target < 0.1 s), the objects the collector tracks after the walk, and RSS
  after the walk (for the 100 MB PO catalogue within 1.5x polib's).

PAVIX_BENCH_BASELINE_PYTHON names the interpreter of another build of pavix (a worktree's
`.venv/bin/python`): its three ways then run in the same rounds, labelled "base ...", and
its rows are printed beside these.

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

from _measured_run import alternating_rounds, machine_load  # noqa: E402

RUNS = int(os.environ.get("PAVIX_BENCH_RUNS", "3"))
PO_MB = int(os.environ.get("PAVIX_BENCH_IMPORT_MB", "100"))
INTERCHANGE_MB = int(os.environ.get("PAVIX_BENCH_WALK_INTERCHANGE_MB", "50"))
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
# with the collector paused for the walk alone (what the walk costs without the collections
# it sets off).
PAVIX_WAYS = ("pavix texts", "pavix texts+tags", "pavix texts+tags, walk paused")
BASELINE_PYTHON = os.environ.get("PAVIX_BENCH_BASELINE_PYTHON", "")
BASE = "base "


def pavix_way(fmt: str, way: str, path: Path):
    """The document and the seconds of its import and of its walk."""
    from pavix import importers

    start = time.perf_counter()
    document = getattr(importers, f"import_{fmt}")(str(path), progress=False)
    imported = time.perf_counter()
    targets = fmt in ("tmx", "xliff") or WALK_TARGETS == "all"
    paused = way.endswith("walk paused")
    if paused:
        gc.disable()
    try:
        walk_start = time.perf_counter()
        pavix_walk(document, targets, tags_read=way != "pavix texts")
        walked = time.perf_counter() - walk_start
    finally:
        gc.enable()
    return document, len(document.data), imported - start, walked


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
    """json.load, then a plain walk keeping each string leaf under its dotted key."""
    with open(path, encoding="utf-8") as handle:
        catalogue = json.load(handle)
    units = {}
    stack = [("", catalogue)]
    while stack:
        prefix, node = stack.pop()
        for name, value in node.items():
            if isinstance(value, dict):
                stack.append((f"{prefix}{name}.", value))
            elif isinstance(value, str):
                units[prefix + name] = value
    for text in units.values():
        _ = text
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
    start = time.perf_counter()
    if way in PAVIX_WAYS:
        kept, units, imported, walked = pavix_way(fmt, way, path)
    else:
        kept, units = peer_way(fmt, way, path)
        imported, walked = time.perf_counter() - start, 0.0
    rss = rss_mb()
    tracked = len(gc.get_objects())
    start = time.perf_counter()
    gc.collect()
    collected = time.perf_counter() - start
    print(
        json.dumps(
            {
                "units": units,
                "import": imported,
                "walk": walked,
                "seconds": imported + walked,
                "collect": collected,
                "tracked": tracked,
                "rss_mb": rss,
            }
        )
    )
    del kept


def run(fmt: str, way: str, path: Path) -> dict:
    python = sys.executable
    if way.startswith(BASE):
        python, way = BASELINE_PYTHON, way[len(BASE) :]
    output = subprocess.run(
        [python, __file__, fmt, way, str(path)], check=True, capture_output=True, text=True
    ).stdout
    return json.loads(output.strip().splitlines()[-1])


def spread(values: list[float], unit: str, digits: int = 2) -> str:
    return (
        f"{statistics.median(values):.{digits}f}{unit} "
        f"[{min(values):.{digits}f}-{max(values):.{digits}f}]"
    )


def round_ratios(results: dict, over: str, under: str, key: str) -> list[float]:
    """``over``'s ``key`` ÷ ``under``'s in each round, the two ways of one round paired."""
    return [a[key] / b[key] for a, b in zip(results[over], results[under], strict=True)]


def print_way(way: str, runs: list[dict]) -> None:
    print(
        f"  {way}: {runs[0]['units']} units, import {spread([r['import'] for r in runs], ' s')},"
        f" walk {spread([r['walk'] for r in runs], ' s')},"
        f" gc.collect() after {spread([r['collect'] for r in runs], ' s', 3)} (target < 0.1 s),"
        f" tracked after {spread([r['tracked'] for r in runs], '', 0)},"
        f" RSS after walk {spread([r['rss_mb'] for r in runs], ' MB', 0)}",
        flush=True,
    )


def print_rows(fmt: str, results: dict, prefix: str) -> None:
    """The rows of one build's ways (``prefix`` "" or "base ") beside the peers."""
    texts, tags, paused = (prefix + way for way in PAVIX_WAYS)
    paused_ratios = round_ratios(results, tags, paused, "walk")
    print(
        f"  {prefix}walk reading every tag, collector on ÷ paused:"
        f" {spread(paused_ratios, 'x')} (target <= 1.5x)",
        flush=True,
    )
    for peer in PEERS[fmt]:
        for ours in (texts, tags):
            ratios = round_ratios(results, peer, ours, "seconds")
            print(
                f"  {ours} import + walk vs {peer} + walk: {spread(ratios, 'x')}"
                " (peer ÷ pavix, target >= 1x)",
                flush=True,
            )
        if fmt == "po":
            rss = round_ratios(results, texts, peer, "rss_mb")
            print(f"  {texts} RSS ÷ {peer}'s: {spread(rss, 'x')} (target <= 1.5x)", flush=True)


def report(fmt: str) -> None:
    path = input_path(fmt)
    ours = [*PAVIX_WAYS, *([BASE + way for way in PAVIX_WAYS] if BASELINE_PYTHON else [])]
    ways = [*ours, *PEERS[fmt]]
    results = {way: [] for way in ways}

    def run_way(way: str) -> float:
        results[way].append(run(fmt, way, path))
        return results[way][-1]["seconds"]

    alternating_rounds({way: lambda way=way: run_way(way) for way in ways}, RUNS)
    size = path.stat().st_size / 1e6
    print(
        f"{fmt} ({path.name}, {size:.0f} MB), {RUNS} rounds, median [range]; {machine_load()}:",
        flush=True,
    )
    for way in ways:
        print_way(way, results[way])
    print_rows(fmt, results, "")
    if BASELINE_PYTHON:
        print_rows(fmt, results, BASE)


def main() -> None:
    for fmt in FORMATS:
        report(fmt)


if __name__ == "__main__":
    if len(sys.argv) == 4:
        measure(sys.argv[1], sys.argv[2], Path(sys.argv[3]))
    else:
        main()
