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
serialisation of an already built store alone. The ways of a row alternate, the order
reversed every other round, three rounds, the collector paused while timing; printed: pavix's
median and range beside the fastest peer's, the ratio of the medians, and the other peers.
"""

import json
import os
import tempfile
from pathlib import Path

import polib
from _corpus import corpus_dir
from _measured_run import compare_ways, sized, timed
from translate.misc.multistring import multistring
from translate.storage import po as ttk_po
from translate.storage import tmx as ttk_tmx
from translate.storage import xliff as ttk_xliff

from pavix import _nativeformat as native
from pavix.data.structure import BaseStructure, Comment, Data, Plural, TranslationStatus

UNITS = sized(int(os.environ.get("PAVIX_BENCH_UNITS", "1000000")), 2000)
ROUNDS = sized(3, 1)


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
    """pavix's call and its peers' (name to callable) alternating, the collector paused."""
    ways = {"pavix": timed(ours, True)}
    ways.update({name: timed(peer, True) for name, peer in peers.items()})
    compare_ways(label, ways, ROUNDS, scale=1e3, unit="ms")


def corpus_rows(directory, out):
    paths = sorted((corpus_dir() / "po").glob("*.po"))
    catalogues = [polib.pofile(str(path)) for path in sized(paths, paths[:1])]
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
        ours_po,
        {"polib": polib_po, "translate-toolkit": ttk_po_build_save, "ttk prequoted": ttk_po_save},
    )
    for name, store_class, suffix in FORMATS:
        stores = [ttk_interchange(store_class, f, "xx") for f in forms]
        row(
            f"corpus {name}",
            lambda suffix=suffix: write_corpus_interchange(documents, out, suffix),
            {"translate-toolkit": lambda s=suffix, t=stores: write_stores(t, out, s)},
        )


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

    po_store = ttk_po_texts(texts)
    row(
        "1M document PO",
        lambda: native.export_base_po(doc, str(out / "big.po")),
        {
            "polib": lambda: catalogue.save(str(out / "big-polib.po")),
            "translate-toolkit": lambda: write_bytes(out / "big-ttk.po", ttk_po_texts(texts)),
            "ttk prequoted": lambda: write_bytes(out / "big-ttk.po", po_store),
        },
    )
    catalogue = po_store = None
    for name, store_class, suffix in FORMATS:
        store = ttk_interchange(store_class, texts, "fr")
        row(
            f"1M document {name}",
            lambda suffix=suffix: native.export_base_interchange(
                doc, str(out / f"big.{suffix}"), suffix
            ),
            {
                "translate-toolkit": lambda suffix=suffix, store=store: write_bytes(
                    out / f"big-ttk.{suffix}", store
                )
            },
        )
        store = None


def main():
    # PAVIX_BENCH_DIR picks the file system (fsync costs differ widely between them).
    with tempfile.TemporaryDirectory(dir=os.environ.get("PAVIX_BENCH_DIR")) as directory:
        out = Path(directory)
        corpus_rows(directory, out)
        large_rows(out)


if __name__ == "__main__":
    main()
