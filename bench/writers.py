"""Writing documents as PO, JSON i18n and XLSX through the public exporters, beside the peer
a user would pick for the same content, all in one run.

Rows:
1. The corpus catalogues (../shared/corpus/po, imported once): export_po beside polib's
   POFile.save and translate-toolkit's pofile serialisation of the same entries.
2. A document of 1,000,000 units (PAVIX_BENCH_UNITS sets another size) as PO (peers polib
   and translate-toolkit), as nested and flat JSON i18n (peer json.dump of the prebuilt
   tree or mapping; nested output goes through the key tree spool, flat output straight
   from the units), as CSV (peer csv.DictWriter of the prebuilt rows) and as XLSX (peers
   openpyxl in write-only mode and xlsxwriter in constant-memory mode).
3. The atomic output's sync, once per file, timed on its own: pavix's times include it,
   the peers write without syncing.

The peers' in-memory objects are built before the clock starts; pavix's time runs from the
document to the published file. The ways of a row alternate, the order reversed every other
round, PAVIX_BENCH_ROUNDS rounds (default 3), the collector paused while timing; printed:
pavix's median and range beside the fastest peer's, the ratio of the medians and the other
peers. Targets: PO at least 5x polib on the large document, JSON
within 1.5x of json.dump (nested at least 0.67x), XLSX at least 3x openpyxl write-only.
"""

import csv
import json
import os
import sys
import tempfile
import time
from pathlib import Path

import openpyxl
import polib
import xlsxwriter
from translate.storage import po as ttk_po

sys.path.insert(0, str(Path(__file__).resolve().parent))
from _corpus import corpus_dir  # noqa: E402
from _measured_run import compare_ways, sized, timed  # noqa: E402

from pavix.data.structure import BaseStructure, Data, TranslationStatus  # noqa: E402
from pavix.exporters import export_csv, export_json_i18n, export_po, export_xlsx  # noqa: E402
from pavix.importers import import_po  # noqa: E402

UNITS = sized(int(os.environ.get("PAVIX_BENCH_UNITS", "1000000")), 2000)
ROUNDS = sized(int(os.environ.get("PAVIX_BENCH_ROUNDS", "3")), 1)


def row(label, ours, peers):
    """pavix's call beside its peers' (name to callable), alternating, the collector paused."""
    ways = {"pavix": timed(ours, True)}
    ways.update({name: timed(peer, True) for name, peer in peers.items()})
    compare_ways(label, ways, ROUNDS)


def large_document():
    data = {}
    for number in range(UNITS):
        key = f"section{number % 1000}.item{number}"
        data[key] = Data(
            f"Source text number {number} with some words",
            target=f"Zieltext Nummer {number} mit einigen Wörtern",
            status=TranslationStatus.TRANSLATED,
        )
    return BaseStructure(source_locale="en", target_locale="de", data=data)


def sync_seconds(folder, size):
    path = folder / "sync-probe"
    with open(path, "wb") as stream:
        stream.write(b"\0" * size)
        stream.flush()
        start = time.perf_counter()
        os.fsync(stream.fileno())
        return time.perf_counter() - start


def corpus_row(folder):
    paths = sorted((corpus_dir() / "po").iterdir())
    paths = sized(paths, paths[:1])
    documents = [import_po(str(path), progress=False) for path in paths]
    catalogues = [polib.pofile(str(path)) for path in paths]
    stores = [ttk_po.pofile(path.read_bytes()) for path in paths]

    def ours():
        for number, document in enumerate(documents):
            export_po(document, folder / f"corpus{number}.po")

    def with_polib():
        for number, catalogue in enumerate(catalogues):
            catalogue.save(str(folder / f"polib{number}.po"))

    def with_ttk():
        for number, store in enumerate(stores):
            (folder / f"ttk{number}.po").write_bytes(bytes(store))

    row(
        f"PO, corpus ({len(paths)} catalogues)",
        ours,
        {"polib": with_polib, "translate-toolkit": with_ttk},
    )
    sizes = [(folder / f"corpus{number}.po").stat().st_size for number in range(len(paths))]
    synced = sum(sync_seconds(folder, size) for size in sizes)
    print(f"atomic sync of the {len(paths)} corpus catalogues (one per file): {synced:.3f} s")


def large_rows(folder):
    document = large_document()
    items = list(document.data.items())

    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    for key, unit in items:
        catalogue.append(polib.POEntry(msgctxt=key, msgid=unit.source, msgstr=unit.target))
    store = ttk_po.pofile()
    for key, unit in items:
        added = store.addsourceunit(unit.source)
        added.setcontext(key)
        added.target = unit.target
    row(
        f"PO, {UNITS} units",
        lambda: export_po(document, folder / "large.po"),
        {
            "polib": lambda: catalogue.save(str(folder / "polib.po")),
            "translate-toolkit": lambda: (folder / "ttk.po").write_bytes(bytes(store)),
        },
    )

    tree = {}
    for key, unit in items:
        head, _, tail = key.partition(".")
        tree.setdefault(head, {})[tail] = unit.target

    def with_json():
        with open(folder / "peer.json", "w", encoding="utf-8") as stream:
            json.dump(tree, stream, indent=2, ensure_ascii=False)
            stream.write("\n")

    row(
        f"JSON i18n nested, {UNITS} units",
        lambda: export_json_i18n(document, folder / "large.json"),
        {"json.dump": with_json},
    )

    flat = {key: unit.target for key, unit in items}

    def with_json_flat():
        with open(folder / "peer-flat.json", "w", encoding="utf-8") as stream:
            json.dump(flat, stream, indent=2, ensure_ascii=False)
            stream.write("\n")

    row(
        f"JSON i18n flat, {UNITS} units",
        lambda: export_json_i18n(document, folder / "flat.json", False),
        {"json.dump": with_json_flat},
    )

    fields = ["id", "source", "target", "status", "comment"]
    rows = [
        {"id": key, "source": unit.source, "target": unit.target, "status": "translated"}
        for key, unit in items
    ]

    def with_dict_writer():
        with open(folder / "peer.csv", "w", encoding="utf-8", newline="") as stream:
            writer = csv.DictWriter(stream, fieldnames=fields)
            writer.writeheader()
            writer.writerows(rows)

    row(
        f"CSV, {UNITS} units",
        lambda: export_csv(document, folder / "large.csv"),
        {"csv.DictWriter": with_dict_writer},
    )

    def with_openpyxl():
        workbook = openpyxl.Workbook(write_only=True)
        sheet = workbook.create_sheet("Sheet1")
        sheet.append(["id", "source", "target", "status", "comment"])
        for key, unit in items:
            sheet.append([key, unit.source, unit.target, "translated", None])
        workbook.save(folder / "openpyxl.xlsx")

    def with_xlsxwriter():
        workbook = xlsxwriter.Workbook(str(folder / "xw.xlsx"), {"constant_memory": True})
        sheet = workbook.add_worksheet("Sheet1")
        sheet.write_row(0, 0, ["id", "source", "target", "status", "comment"])
        for number, (key, unit) in enumerate(items, start=1):
            sheet.write_row(number, 0, [key, unit.source, unit.target, "translated"])
        workbook.close()

    row(
        f"XLSX, {UNITS} units",
        lambda: export_xlsx(document, folder / "large.xlsx"),
        {"openpyxl write-only": with_openpyxl, "xlsxwriter": with_xlsxwriter},
    )
    for name in ("large.po", "large.json", "flat.json", "large.csv", "large.xlsx"):
        size = (folder / name).stat().st_size
        print(f"atomic sync of {name} ({size / 1e6:.0f} MB): {sync_seconds(folder, size):.3f} s")


def main():
    with tempfile.TemporaryDirectory(prefix="pavix-bench-writers-") as name:
        folder = Path(name)
        corpus_row(folder)
        large_rows(folder)


if __name__ == "__main__":
    main()
