"""Writing documents as TMX 1.4 and XLIFF 1.2 through the public exporters, beside
translate-toolkit's serialisation of the same units and lxml's etree.tostring of an
equivalent tree (the C serialiser, the floor), all in one run.

Rows:
1. The corpus (every catalogue, TMX and XLIFF file of ../shared/corpus, read by pavix).
2. A document of 1,000,000 units (PAVIX_BENCH_UNITS for another size), each with a source,
   a target, a status and a note.

pavix is timed from the document to the finished file (export projection, writing, the
atomic output's fsync and rename included): `pavix.exporters.export_tmx` and `export_xliff`
called the way a user calls them. translate-toolkit is timed the same way, from the units
to its file: building its store from the units and serialising it. The lxml trees are built
before the clock starts, so that column is the C serialiser alone (the floor). The
row "sync" gives what the fsync of a file of the pavix output's size costs on this disk, so
the ratio can be read with and without it. The ways alternate, the order reversed every
other round, three rounds, the collector paused; printed: the median and range of each and
the ratio of the medians.
"""

import os
import statistics
import tempfile
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import alternating_rounds, comparison_line, machine_load, shown, sized, timed
from lxml import etree
from translate.storage import tmx as ttk_tmx
from translate.storage import xliff as ttk_xliff

from pavix.data.structure import BaseStructure, Comment, Data, TranslationStatus
from pavix.exporters import export_tmx, export_xliff
from pavix.importers import import_po, import_tmx, import_xliff

UNITS = sized(int(os.environ.get("PAVIX_BENCH_UNITS", "1000000")), 2000)
ROUNDS = sized(3, 1)
XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def corpus_documents():
    plain = {"runtime_placeholders": False, "inline_placeholders": False}
    readers = {"po": import_po, "tmx": import_tmx, "xliff": import_xliff}
    documents = []
    for kind, read in readers.items():
        paths = sorted((corpus_dir() / kind).iterdir())
        for path in sized(paths, paths[:1]):
            document = read(str(path), **plain)
            document.source_locale = document.source_locale or "en"
            document.target_locale = document.target_locale or "xx"
            documents.append(document)
    return documents


def generated_document(count):
    data = {
        f"unit-{n}": Data(
            f"Source text number {n} with <markup> & more",
            f"Zieltext Nummer {n}",
            status=TranslationStatus.TRANSLATED,
            comments=[Comment(f"note {n}")],
        )
        for n in range(count)
    }
    return BaseStructure(source_locale="en", target_locale="de", data=data)


def ttk_tmx_store(document):
    store = ttk_tmx.tmxfile(sourcelanguage=document.source_locale)
    for unit in document.data.values():
        added = store.addsourceunit(unit.source)
        added.target = unit.target or ""
        for comment in unit.comments:
            added.addnote(comment.context)
    return store


def ttk_xliff_store(document):
    store = ttk_xliff.xlifffile(
        sourcelanguage=document.source_locale, targetlanguage=document.target_locale
    )
    for number, unit in enumerate(document.data.values()):
        added = store.addsourceunit(unit.source)
        added.setid(f"u{number}")
        added.target = unit.target or ""
        for comment in unit.comments:
            added.addnote(comment.context)
    return store


def lxml_tmx_tree(document):
    root = etree.Element("tmx", version="1.4")
    etree.SubElement(root, "header", srclang=document.source_locale)
    body = etree.SubElement(root, "body")
    for unit_id, unit in document.data.items():
        tu = etree.SubElement(body, "tu", tuid=unit_id)
        for comment in unit.comments:
            etree.SubElement(tu, "note").text = comment.context
        for locale, text in (
            (document.source_locale, unit.source),
            (document.target_locale, unit.target),
        ):
            if text is None:
                continue
            tuv = etree.SubElement(tu, "tuv", {XML_LANG: locale})
            etree.SubElement(tuv, "seg").text = text
    return root


def lxml_xliff_tree(document):
    root = etree.Element(f"{{{XLIFF_NS}}}xliff", nsmap={None: XLIFF_NS}, version="1.2")
    file = etree.SubElement(root, f"{{{XLIFF_NS}}}file", original="pavix")
    body = etree.SubElement(file, f"{{{XLIFF_NS}}}body")
    for unit_id, unit in document.data.items():
        tu = etree.SubElement(body, f"{{{XLIFF_NS}}}trans-unit", id=unit_id)
        etree.SubElement(tu, f"{{{XLIFF_NS}}}source").text = unit.source
        if unit.target is not None:
            etree.SubElement(tu, f"{{{XLIFF_NS}}}target", state="translated").text = unit.target
        for comment in unit.comments:
            etree.SubElement(tu, f"{{{XLIFF_NS}}}note").text = comment.context
    return root


def write_bytes(path, data, sync):
    with open(path, "wb") as handle:
        handle.write(data)
        if sync:
            handle.flush()
            os.fsync(handle.fileno())


def row(label, documents, folder):
    out = Path(folder)
    for kind, export, store_of, tree_of in (
        ("TMX", export_tmx, ttk_tmx_store, lxml_tmx_tree),
        ("XLIFF", export_xliff, ttk_xliff_store, lxml_xliff_tree),
    ):
        target = out / f"pavix.{kind.lower()}"

        def pavix_side(export=export, target=target):
            for document in documents:
                export(document, target)

        def ttk_side(store_of=store_of):
            for document in documents:
                write_bytes(out / "ttk.out", bytes(store_of(document)), False)

        trees = [tree_of(d) for d in documents]

        def lxml_side(trees=trees):
            for tree in trees:
                data = etree.tostring(tree, xml_declaration=True, encoding="UTF-8")
                write_bytes(out / "lxml.out", data, False)

        seconds = alternating_rounds(
            {
                "pavix": timed(pavix_side, True),
                "translate-toolkit": timed(ttk_side, True),
                "lxml tostring": timed(lxml_side, True),
            },
            ROUNDS,
        )
        size = target.stat().st_size
        # The lxml column is the C serialiser alone, the floor: pavix is compared with the
        # peer a user would pick, and the floor is shown beside it.
        line = comparison_line(
            f"{label} {kind}", seconds["pavix"], seconds["translate-toolkit"], "translate-toolkit"
        )
        floor = seconds["lxml tostring"]
        print(
            f"{line}; lxml tostring {shown(floor)} "
            f"({statistics.median(floor) / statistics.median(seconds['pavix']):.2f}x), "
            f"last file {size / 1e6:.1f} MB; {machine_load()}",
            flush=True,
        )
        data = target.read_bytes()
        writes = alternating_rounds(
            {
                "synced": timed(lambda data=data: write_bytes(out / "sync.out", data, True), True),
                "unsynced": timed(
                    lambda data=data: write_bytes(out / "sync.out", data, False), True
                ),
            },
            ROUNDS,
        )
        sync = statistics.median(writes["synced"]) - statistics.median(writes["unsynced"])
        print(f"{label} {kind} sync: fsync of the output {max(sync, 0.0):.3f} s", flush=True)


def main():
    with tempfile.TemporaryDirectory(prefix="pavix-bench-") as folder:
        row("corpus", corpus_documents(), folder)
        row(f"{UNITS} units", [generated_document(UNITS)], folder)


if __name__ == "__main__":
    main()
