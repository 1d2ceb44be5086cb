"""Writing documents as PO, TMX and XLIFF: pavix's native writers beside polib's save and
translate-toolkit's serialisation of the same content, all in one run.

Rows:
1. The corpus catalogues (all of ../shared/corpus/po, read once by polib into the documents
   pavix's PO reader makes of them): export_base_po beside polib's POFile.save and
   translate-toolkit's pofile serialisation; export_base_po_interchange to TMX and XLIFF
   beside translate-toolkit's tmxfile and xlifffile serialisation.
2. A document of 1,000,000 units (set PAVIX_BENCH_UNITS for another size) written as PO
   (export_base_po; peers polib and translate-toolkit), TMX and XLIFF
   (export_base_interchange; peer translate-toolkit).

Each side is timed from its in-memory objects to the finished file, with the same work in
the clock on both sides: reading the texts, escaping them and writing the file. pavix reads
the document's Data objects and writes through its atomic output (fsync included). polib
keeps raw texts and escapes them in save, so its catalogues are built before the clock
starts. translate-toolkit's XML stores (TMX, XLIFF) are lxml trees of raw texts that lxml
escapes while serialising, so they too are built before the clock starts. Its PO store
escapes and wraps every text when it is assigned and keeps the quoted lines, so its
serialisation alone escapes nothing: the translate-toolkit PO column times building the
store from the texts plus serialising it, and the column "ttk prequoted" beside it gives the
serialisation of an already built store alone. Best of three rounds, the collector paused
while timing.
"""

import gc
import json
import os
import sys
import tempfile
import time
from pathlib import Path

import polib
from translate.misc.multistring import multistring
from translate.storage import po as ttk_po
from translate.storage import tmx as ttk_tmx
from translate.storage import xliff as ttk_xliff

from pavix import _nativeformat as native
from pavix.data.structure import BaseStructure, Comment, Data, Plural, TranslationStatus

UNITS = int(os.environ.get("PAVIX_BENCH_UNITS", "1000000"))


def corpus_dir():
    for parent in Path(__file__).resolve().parents:
        candidate = parent / "shared" / "corpus"
        if candidate.is_dir():
            return candidate
    sys.exit("the shared corpus was not found beside the repository")


def best_of(function, rounds=3):
    best = float("inf")
    for _ in range(rounds):
        gc.collect()
        gc.disable()
        try:
            start = time.perf_counter()
            function()
            best = min(best, time.perf_counter() - start)
        finally:
            gc.enable()
    return best


def catalogue_document(entries):
    """The units pavix's PO reader makes of a catalogue."""
    data = {}
    for number, entry in enumerate(e for e in entries if not e.obsolete):
        unit_id = entry.msgid if entry.msgctxt is None else f"{entry.msgctxt}\x04{entry.msgid}"
        extensions = {"po_msgid": entry.msgid, "po_entry_index": str(number)}
        if entry.msgctxt is not None:
            extensions["po_msgctxt"] = entry.msgctxt
        flags = [flag for flag in entry.flags if flag != "fuzzy"]
        if flags:
            extensions["flags"] = ", ".join(flags)
        comments = (
            [Comment(entry.tcomment, extensions={"po_comment_kind": "translator"})]
            if (entry.tcomment)
            else []
        )
        status = TranslationStatus.DRAFT if "fuzzy" in entry.flags else TranslationStatus.TRANSLATED
        if not entry.msgid_plural:
            data[unit_id] = Data(
                entry.msgid,
                target=entry.msgstr,
                status=status,
                comments=comments,
                extensions=extensions,
            )
            continue
        extensions["po_msgid_plural"] = entry.msgid_plural
        for index, text in sorted(entry.msgstr_plural.items()):
            data[unit_id if index == 0 else f"{unit_id}[{index}]"] = Data(
                entry.msgid if index == 0 else entry.msgid_plural,
                target=text,
                plural=Plural(entry.msgid_plural, extensions={"gettext_index": str(index)}),
                status=status,
                comments=comments if index == 0 else [],
                extensions=extensions,
            )
    metadata = json.dumps(dict(sorted(entries.metadata.items())), separators=(",", ":"))
    return BaseStructure(
        source_locale="en",
        target_locale=entries.metadata.get("Language") or "xx",
        data=data,
        target_locales=(),
        extensions={
            "input_format": "po",
            "po_import_mode": "gettext",
            "po_metadata_json": metadata,
        },
    )


def ttk_po_store(catalogue):
    """The catalogue as a translate-toolkit PO store, filled the way its users fill one."""
    store = ttk_po.pofile()
    header = store.addsourceunit("")
    header.target = "".join(f"{key}: {value}\n" for key, value in catalogue.metadata.items())
    for entry in catalogue:
        if entry.obsolete:
            continue
        if entry.msgid_plural:
            unit = store.addsourceunit(multistring([entry.msgid, entry.msgid_plural]))
            unit.target = multistring([text for _, text in sorted(entry.msgstr_plural.items())])
        else:
            unit = store.addsourceunit(entry.msgid)
            unit.target = entry.msgstr
        if entry.msgctxt is not None:
            unit.setcontext(entry.msgctxt)
        if entry.tcomment:
            unit.addnote(entry.tcomment, origin="translator")
        for flag in entry.flags:
            unit.settypecomment(flag)
    return store


def ttk_po_texts(texts):
    """The 1M document as a translate-toolkit PO store (unit ids as developer notes)."""
    store = ttk_po.pofile()
    for i, (s, t) in enumerate(texts):
        unit = store.addsourceunit(s)
        unit.target = t
        unit.addnote(f"unit.{i}", origin="developer")
    return store


def ttk_interchange(store_class, forms, target_locale):
    store = store_class()
    if store_class is ttk_tmx.tmxfile:
        store.setsourcelanguage("en")
        store.settargetlanguage(target_locale)
    for source, target in forms:
        unit = store.addsourceunit(source)
        if target:
            unit.target = target
    return store


def write_bytes(path, store):
    with open(path, "wb") as out:
        store.serialize(out)


def row(label, ours, peers):
    parts = [f"{label:<20} pavix {ours:7.3f}s"]
    for name, seconds in peers:
        parts.append(f"{name} {seconds:7.3f}s ({seconds / ours:5.1f}x)")
    print("  ".join(parts), flush=True)


def corpus_rows(directory, out):
    catalogues = [polib.pofile(str(path)) for path in sorted((corpus_dir() / "po").glob("*.po"))]
    documents = [catalogue_document(c) for c in catalogues]
    ttk_stores = [ttk_po.pofile(Path(c.fpath).read_bytes()) for c in catalogues]
    forms = [
        [
            (e.msgid if i == 0 else e.msgid_plural, text)
            for e in c
            if not e.obsolete
            for i, text in (sorted(e.msgstr_plural.items()) if e.msgid_plural else [(0, e.msgstr)])
        ]
        for c in catalogues
    ]
    units = sum(len(f) for f in forms)
    print(f"corpus: {len(catalogues)} catalogues, {units} units")

    def ours_po():
        for n, doc in enumerate(documents):
            native.export_base_po(doc, str(out / f"c{n}.po"))

    def polib_po():
        for n, catalogue in enumerate(catalogues):
            catalogue.save(str(out / f"p{n}.po"))

    def ttk_po_build_save():
        for n, catalogue in enumerate(catalogues):
            write_bytes(out / f"t{n}.po", ttk_po_store(catalogue))

    def ttk_po_save():
        for n, store in enumerate(ttk_stores):
            write_bytes(out / f"t{n}.po", store)

    row(
        "corpus PO",
        best_of(ours_po),
        [
            ("polib", best_of(polib_po)),
            ("translate-toolkit", best_of(ttk_po_build_save)),
            ("ttk prequoted", best_of(ttk_po_save)),
        ],
    )
    for name, store_class, suffix in FORMATS:
        stores = [ttk_interchange(store_class, f, "xx") for f in forms]
        ours = best_of(lambda suffix=suffix: write_corpus_interchange(documents, out, suffix))
        peer = best_of(lambda suffix=suffix, stores=stores: write_stores(stores, out, suffix))
        row(f"corpus {name}", ours, [("translate-toolkit", peer)])


FORMATS = (("TMX", ttk_tmx.tmxfile, "tmx"), ("XLIFF", ttk_xliff.xlifffile, "xliff"))


def write_corpus_interchange(documents, out, suffix):
    for n, doc in enumerate(documents):
        native.export_base_po_interchange(doc, str(out / f"c{n}.{suffix}"), suffix)


def write_stores(stores, out, suffix):
    for n, store in enumerate(stores):
        write_bytes(out / f"t{n}.{suffix}", store)


def large_rows(out):
    print(f"document: {UNITS} units")
    texts = [
        (
            f"Open the file report-{i}.txt in the editor \u00e9 <b>",
            f'Ouvrez le fichier report-{i}.txt "vite"',
        )
        for i in range(UNITS)
    ]
    doc = BaseStructure(
        source_locale="en",
        target_locale="fr",
        target_locales=("fr",),
        data={
            f"unit.{i}": Data(s, target=t, status=TranslationStatus.TRANSLATED)
            for i, (s, t) in enumerate(texts)
        },
    )
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "fr"}
    for i, (s, t) in enumerate(texts):
        catalogue.append(polib.POEntry(msgid=s, msgstr=t, comment=f"unit.{i}"))

    ours_po = best_of(lambda: native.export_base_po(doc, str(out / "big.po")))
    peers = [("polib", best_of(lambda: catalogue.save(str(out / "big-polib.po"))))]
    catalogue = None
    peers.append(
        (
            "translate-toolkit",
            best_of(lambda: write_bytes(out / "big-ttk.po", ttk_po_texts(texts))),
        )
    )
    po_store = ttk_po_texts(texts)
    peers.append(("ttk prequoted", best_of(lambda: write_bytes(out / "big-ttk.po", po_store))))
    po_store = None
    row("1M document PO", ours_po, peers)
    for name, store_class, suffix in FORMATS:
        ours = best_of(
            lambda suffix=suffix: native.export_base_interchange(
                doc, str(out / f"big.{suffix}"), suffix
            )
        )
        store = ttk_interchange(store_class, texts, "fr")
        peer = best_of(
            lambda suffix=suffix, store=store: write_bytes(out / f"big-ttk.{suffix}", store)
        )
        store = None
        row(f"1M document {name}", ours, [("translate-toolkit", peer)])


def main():
    # PAVIX_BENCH_DIR picks the file system (fsync costs differ widely between them).
    with tempfile.TemporaryDirectory(dir=os.environ.get("PAVIX_BENCH_DIR")) as directory:
        out = Path(directory)
        corpus_rows(directory, out)
        large_rows(out)


if __name__ == "__main__":
    main()
