"""JSON i18n, CSV, XLSX, HTML, XLIFF and TMX: the default public calls beside the fastest peer
a user would reach for, on files made from the real texts of the shared corpus.

Rows (each way in a fresh interpreter, the ways of a row alternating; the median of
PAVIX_BENCH_REPEATS runs, 5 by default, with the range [fastest-slowest] beside it; ratio =
the peer's seconds / pavix's in each round, its median and range printed, above 1 means pavix
is faster; the load average is
printed beside each row, since the machine is shared; the ways of a row take turns, the order
reversed every other round):

- import_json_i18n on a nested catalogue of about 20 MB: json.load plus a plain walk keeping
  each string leaf under its dotted key;
- export_json_i18n of 200,000 units, nested and flat: json.dump of the same texts. Each unit
  is given its translation first, as a user's program does (``unit.target = ...``): the
  corpus's translations of the sources, most of them not ASCII, many with quotes, line ends
  and other characters JSON escapes;
- import_csv of 200,000 rows (id, en, de, status, comment): csv.DictReader into a map by id;
- export_csv of those 200,000 units: csv.DictWriter of the same rows;
- import_html of about 50 MB of pages: lxml.html plus a walk taking each block's text;
- import_xlsx of 200,000 rows: python-calamine and openpyxl read-only reading every cell;
- import_xliff and import_tmx of about 100 MB each (PAVIX_BENCH_XML_MB): a bare
  lxml.etree.iterparse pass, elements cleared.
- import_xliff_real and import_tmx_real: the same on real, indented files of the same size
  (the corpus's XLIFF file and TMX memory, their units repeated).
- export_xliff of 200,000 units read from an XLIFF file naming no target language, beside
  the same units read from the file naming theirs (pavix alone, table.py's row).

Every import row is measured again with a full walk of the units after the import (each
unit's id, source and target read: pavix's document, the peer's rows, or for the XML peers an
iterparse pass that keeps each unit's texts), since the collections and attribute reads a
caller meets afterwards are part of what an import costs.

pavix runs twice per row: with its defaults and with the placeholder projection off
(``runtime_placeholders=False, inline_placeholders=False`` for the importers,
``resolve_placeholders=False`` for the writers), both with ``progress=False``; the way
``<kind>:pavix-bar`` imports as a user's default call does, its progress bar on. The texts are
the msgid/msgstr pairs of the corpus's application catalogues (read with polib), those with a
printf placeholder and those without taken in turn, so that half the units carry one, as real
catalogues do; generated files go to the system temporary directory and are reused by later
runs."""

import csv
import html
import json
import os
import re
import sys
import tempfile
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import (
    alternating_rounds,
    ensure_generated,
    print_measurement,
    ratio_shown,
    run_measured,
    sized,
    spread,
    started,
    walk_document,
)

REPEATS = sized(int(os.environ.get("PAVIX_BENCH_REPEATS", "5")), 1)
ROWS = sized(int(os.environ.get("PAVIX_BENCH_ROWS", "200000")), 500)
JSON_MB = sized(int(os.environ.get("PAVIX_BENCH_JSON_MB", "20")), 1)
HTML_MB = sized(int(os.environ.get("PAVIX_BENCH_HTML_MB", "50")), 1)
XML_MB = sized(int(os.environ.get("PAVIX_BENCH_XML_MB", "100")), 1)
TEMP = Path(tempfile.gettempdir())
STATUSES = ["translated", "reviewed", "new", "", "approved"]
OFF = {"runtime_placeholders": False, "inline_placeholders": False}


# A C printf conversion, as the catalogues' c-format texts carry them ("%%" is no placeholder).
PRINTF = re.compile(
    r"%(?:\d+\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|q|j|z|t)?[diouxXeEfgGcsp]"
)


def carries_printf(text):
    return PRINTF.search(text.replace("%%", "")) is not None


def real_texts():
    """(source, target) pairs of the corpus's catalogues, one with a printf placeholder and
    one without in turn, cached as JSON."""
    cache = TEMP / "pavix-bench-half-printf-texts.json"
    if cache.exists():
        return json.loads(cache.read_text(encoding="utf-8"))
    import polib

    with_placeholder, without = [], []
    for path in sorted(corpus_dir().glob("po/*.po")):
        try:
            catalogue = polib.pofile(str(path))
        except (OSError, ValueError, UnicodeDecodeError):
            continue
        for entry in catalogue:
            if entry.msgid and entry.msgstr:
                pair = (entry.msgid, entry.msgstr)
                (with_placeholder if carries_printf(entry.msgid) else without).append(pair)
    pairs = [pair for both in zip(with_placeholder, without, strict=False) for pair in both]
    cache.write_text(json.dumps(pairs, ensure_ascii=False), encoding="utf-8")
    return pairs


def _texts(count):
    pairs = real_texts()
    for index in range(count):
        yield index, *pairs[index % len(pairs)]


def _catalogue(units=None, megabytes=None, translated=False):
    """Sections of 100 keys, their sources (or translations); as many units, or as many
    megabytes once indented."""
    catalogue, size = {}, 0
    for index, source, target in _texts(units or 10**9):
        section = catalogue.setdefault(f"section{index // 100}", {})
        text = target if translated else source
        section[f"key{index % 100}"] = text
        size += len(json.dumps(text, ensure_ascii=False).encode()) + 15
        if megabytes and size > megabytes * 1_000_000:
            break
    return catalogue


def generate_json(path, megabytes):
    text = json.dumps(_catalogue(megabytes=megabytes), ensure_ascii=False, indent=2)
    path.write_text(text, encoding="utf-8")


def generate_json_units(path, units, translated=False):
    path.write_text(
        json.dumps(_catalogue(units=units, translated=translated), ensure_ascii=False, indent=2),
        encoding="utf-8",
    )


def generate_json_translated_units(path, units):
    generate_json_units(path, units, translated=True)


def sheet_rows(rows):
    for index, source, target in _texts(rows):
        comment = source[:40] if index % 10 == 0 else ""
        yield [f"key.{index}", source, target, STATUSES[index % len(STATUSES)], comment]


HEADER = ["id", "en", "de", "status", "comment"]


def generate_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(HEADER)
        writer.writerows(sheet_rows(rows))


def generate_xlsx(path, rows):
    import xlsxwriter

    book = xlsxwriter.Workbook(str(path), {"constant_memory": True, "strings_to_numbers": False})
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, HEADER)
    for index, row in enumerate(sheet_rows(rows)):
        for column, cell in enumerate(row):
            sheet.write_string(index + 1, column, cell)
    book.close()


def generate_html(path, megabytes):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">')
        out.write("<title>Texts</title></head><body>\n")
        for index, source, target in _texts(10**9):
            text = html.escape(source)
            if index % 50 == 0:
                out.write(f"<h2>{text}</h2>\n")
            elif index % 7 == 0:
                out.write(f"<ul><li>{text}</li><li><b>{html.escape(target)}</b></li></ul>\n")
            else:
                out.write(f'<p>{text} <a href="#k{index}">{index}</a></p>\n')
            if out.tell() > megabytes * 1_000_000:
                break
        out.write("</body></html>\n")


def _xml_units(out, megabytes, unit):
    for index, source, target in _texts(10**9):
        out.write(unit(index, html.escape(source, quote=False), html.escape(target, quote=False)))
        if out.tell() > megabytes * 1_000_000:
            break


def generate_xliff(path, megabytes):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write('<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">\n')
        out.write('<file original="texts" source-language="en" target-language="de" ')
        out.write('datatype="plaintext"><body>\n')
        _xml_units(
            out,
            megabytes,
            lambda index, source, target: (
                f'<trans-unit id="key.{index}"><source>{source}</source>'
                f'<target state="translated">{target}</target></trans-unit>\n'
            ),
        )
        out.write("</body></file></xliff>\n")


def generate_xliff_units(path, rows, target_language=' target-language="de"'):
    """``rows`` units of the sheet's texts as an XLIFF file naming its target language."""
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write('<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">\n')
        out.write(f'<file original="texts" source-language="en"{target_language} ')
        out.write('datatype="plaintext"><body>\n')
        for index, source, target in _texts(rows):
            out.write(
                f'<trans-unit id="key.{index}"><source>{html.escape(source, quote=False)}'
                f"</source><target>{html.escape(target, quote=False)}</target></trans-unit>\n"
            )
        out.write("</body></file></xliff>\n")


def generate_xliff_units_no_locale(path, rows):
    """The same file naming no target language."""
    generate_xliff_units(path, rows, "")


def generate_tmx(path, megabytes):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4">')
        out.write('<header creationtool="bench" creationtoolversion="1" datatype="plaintext" ')
        out.write('segtype="sentence" adminlang="en" srclang="en" o-tmf="bench"/><body>\n')
        _xml_units(
            out,
            megabytes,
            lambda index, source, target: (
                f'<tu tuid="key.{index}"><tuv xml:lang="en"><seg>{source}</seg></tuv>'
                f'<tuv xml:lang="de"><seg>{target}</seg></tuv></tu>\n'
            ),
        )
        out.write("</body></tmx>\n")


def _write_repeated_body(path, megabytes, real, body_tag, unit_id):
    """The real file ``real`` with the units of its ``body_tag`` element repeated as the file
    lays them out (indented) until the output holds ``megabytes``; each copy's unit ids get
    the copy's number, so that ids stay unique."""
    text = real.read_text(encoding="utf-8")
    body_start = text.index(">", text.index(f"<{body_tag}")) + 1
    body_end = text.rindex(f"</{body_tag}>")
    body = text[body_start:body_end]
    with open(path, "w", encoding="utf-8") as out:
        out.write(text[:body_start])
        for copy in range(10**9):
            out.write(unit_id.sub(lambda found, copy=copy: f'{found[0][:-1]}.{copy}"', body))
            if out.tell() > megabytes * 1_000_000:
                break
        out.write(text[body_end:])


def generate_real_xliff(path, megabytes):
    """A real, indented XLIFF file of the corpus, its units repeated to the size asked."""
    real = corpus_dir() / "xliff" / "glib20.pl.xlf"
    _write_repeated_body(path, megabytes, real, "body", re.compile(r'\bid="[^"]*"'))


def generate_real_tmx(path, megabytes):
    """A real, indented TMX memory of the corpus, its units repeated to the size asked."""
    real = corpus_dir() / "tmx" / "glib20.pl.tmx"
    _write_repeated_body(path, megabytes, real, "body", re.compile(r'\btuid="[^"]*"'))


# Each input by kind: its file name's tail, what makes it and the size it is made at.
INPUTS = {
    "json": (f"{JSON_MB}mb.json", generate_json, JSON_MB),
    "json_translated_units": (
        f"{ROWS}translated-units.json",
        generate_json_translated_units,
        ROWS,
    ),
    "csv": (f"{ROWS}rows.csv", generate_csv, ROWS),
    "xlsx": (f"{ROWS}rows.xlsx", generate_xlsx, ROWS),
    "html": (f"{HTML_MB}mb.html", generate_html, HTML_MB),
    "xliff": (f"{XML_MB}mb.xlf", generate_xliff, XML_MB),
    "tmx": (f"{XML_MB}mb.tmx", generate_tmx, XML_MB),
    "xliff_real": (f"{XML_MB}mb-real.xlf", generate_real_xliff, XML_MB),
    "xliff_units": (f"{ROWS}units.xlf", generate_xliff_units, ROWS),
    "xliff_units_no_locale": (f"{ROWS}units-no-locale.xlf", generate_xliff_units_no_locale, ROWS),
    "tmx_real": (f"{XML_MB}mb-real.tmx", generate_real_tmx, XML_MB),
}


def inputs(kinds=INPUTS):
    """The input of each of ``kinds``, generated the first time it is asked for."""
    return {
        kind: ensure_generated(TEMP / f"pavix-bench-half-printf-{tail}", generate, size)
        for kind, (tail, generate, size) in INPUTS.items()
        if kind in kinds
    }


# ---- the ways, each run in its own interpreter ---------------------------------------------


def json_units(path):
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
    return units


BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "title", "dt", "dd"}


def html_texts(path):
    import lxml.html

    tree = lxml.html.parse(str(path))
    texts = [
        element.text_content().strip()
        for element in tree.iter()
        if isinstance(element.tag, str) and element.tag in BLOCKS
    ]
    return [text for text in texts if text]


def bare_iterparse(path):
    """The least an XML reader does: every element parsed, then cleared."""
    from lxml import etree

    count = 0
    for _event, element in etree.iterparse(str(path)):
        element.clear()
        count += 1
    return count


XML_UNITS = {
    "xliff": ("{*}trans-unit", "id"),  # XLIFF 1.1 and 1.2 alike
    "tmx": ("tu", "tuid"),
}


def iterparse_units(kind, path):
    """An iterparse pass that keeps each unit's id and texts (the first and second text
    element: XLIFF's source and target, TMX's two segments), elements cleared."""
    from lxml import etree

    tag, id_attribute = XML_UNITS[kind]
    units = []
    for _event, element in etree.iterparse(str(path), tag=tag):
        texts = [child.text or "" for child in element.iter() if child.tag in TEXT_ELEMENTS]
        units.append((element.get(id_attribute), texts[0], texts[1] if len(texts) > 1 else None))
        element.clear()
    return units


TEXT_ELEMENTS = {
    f"{{urn:oasis:names:tc:xliff:document:{version}}}{name}"
    for version in ("1.1", "1.2")
    for name in ("source", "target")
} | {"seg"}


def walk_triples(units):
    return sum(len(a or "") + len(b or "") + len(c or "") for a, b, c in units)


def imported(kind, path, keywords, bar=False):
    """The document of pavix's import; with ``bar``, as a user's default call makes it, its
    progress bar drawn (to this child's captured standard error)."""
    import pavix.importers as importers

    call = getattr(importers, f"import_{kind}")
    if bar:
        return call(str(path), **keywords)
    return call(str(path), progress=False, **keywords)


def read_with_peer(kind, who, path, walk):
    """The units the peer reads, walked when `walk` asks; their count."""
    if kind == "json_i18n":
        units = json_units(path)
        if walk:
            walk_triples((key, text, None) for key, text in units.items())
        return len(units)
    if kind == "csv":
        with open(path, encoding="utf-8", newline="") as handle:
            rows = {row["id"]: row for row in csv.DictReader(handle)}
        if walk:
            walk_triples((row["id"], row["en"], row["de"]) for row in rows.values())
        return len(rows)
    if kind == "html":
        texts = html_texts(path)
        if walk:
            walk_triples((None, text, None) for text in texts)
        return len(texts)
    if kind in XML_UNITS:
        if not walk:
            return bare_iterparse(path)
        units = iterparse_units(kind, path)
        walk_triples(units)
        return len(units)
    if who == "calamine":
        from python_calamine import CalamineWorkbook

        rows = CalamineWorkbook.from_path(str(path)).get_sheet_by_index(0).to_python()[1:]
    elif who == "openpyxl":
        import openpyxl

        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        rows = list(book.worksheets[0].iter_rows(values_only=True))[1:]
        book.close()
    else:
        raise SystemExit(f"unknown way {kind}:{who}")
    if walk:
        walk_triples((row[0], row[1], row[2]) for row in rows)
    return len(rows)


def measure(way, path):
    kind, _, who = way.partition(":")
    walk = who.endswith("+walk")
    who = who.removesuffix("+walk")
    keywords = OFF if who == "pavix-off" else {}
    bar = who == "pavix-bar"
    if kind in ("export_json_i18n", "export_json_i18n_flat", "export_csv", "export_xliff"):
        measure_export(kind, who, path)
        return
    start = started()
    if who.startswith("pavix"):
        document = imported(kind, path, keywords, bar)
        units = len(document.data)
        if walk:
            walk_document(document)
    else:
        units = read_with_peer(kind, who, path, walk)
    print_measurement(units, start)


def locale_document(named):
    """The sheet's units as read (plain texts) from an XLIFF file naming their target
    language "de" (``named``), or from the same file naming none."""
    kind = "xliff_units" if named else "xliff_units_no_locale"
    return imported("xliff", inputs({kind})[kind], OFF)


def translations(keys):
    """The translation of each unit of a file made by ``generate_json_units``, by its key: the
    corpus's translation of the unit's source."""
    pairs = real_texts()
    return {key: pairs[index % len(pairs)][1] for index, key in enumerate(keys)}


def measure_export(kind, who, path):
    """The writer's time only: the document (or the peer's rows) is made first. The JSON i18n
    writer writes the nested key tree (``export_json_i18n``) or one flat object of dotted
    keys (``export_json_i18n_flat``, beside json.dump of that flat object), every unit
    translated (``translations``)."""
    flat = kind == "export_json_i18n_flat"
    kind = kind.removesuffix("_flat")
    suffix = {"export_json_i18n": ".json", "export_xliff": ".xlf"}.get(kind, ".csv")
    out = TEMP / f"pavix-bench-out-{os.getpid()}{suffix}"
    try:
        if kind == "export_xliff":
            import pavix.exporters as exporters

            document = locale_document(named=who == "pavix")
            start = started()
            exporters.export_xliff(document, str(out))
            units = len(document.data)
        elif who.startswith("pavix"):
            import pavix.exporters as exporters

            source_kind = "json_i18n" if kind == "export_json_i18n" else "csv"
            # Placeholders off: the units carry no projected codes, so nothing is resolved.
            document = imported(source_kind, path, OFF if who == "pavix-off" else {})
            if kind == "export_json_i18n":
                for key, text in translations(document.data).items():
                    document.data[key].target = text
            call = getattr(exporters, kind)
            keywords = {"resolve_placeholders": who != "pavix-off"}
            if flat:
                keywords["nested"] = False
            start = started()
            call(document, str(out), **keywords)
            units = len(document.data)
        elif kind == "export_json_i18n":
            catalogue = translations(json_units(path))
            units = len(catalogue)
            if not flat:
                nested = {}
                for key, text in catalogue.items():
                    section, _, name = key.partition(".")
                    nested.setdefault(section, {})[name] = text
                catalogue = nested
            start = started()
            with open(out, "w", encoding="utf-8") as handle:
                json.dump(catalogue, handle, ensure_ascii=False, indent=2)
        else:
            with open(path, encoding="utf-8", newline="") as handle:
                rows = list(csv.DictReader(handle))
            units = len(rows)
            start = started()
            with open(out, "w", encoding="utf-8", newline="") as handle:
                writer = csv.DictWriter(handle, fieldnames=HEADER)
                writer.writeheader()
                writer.writerows(rows)
        print_measurement(units, start)
    finally:
        out.unlink(missing_ok=True)


# ---- the table -------------------------------------------------------------------------------

ROWS_OF_TABLE = [
    ("import_json_i18n", "json", "json_i18n", ["json.load + plain walk"]),
    ("export_json_i18n", "json_translated_units", "export_json_i18n", ["json.dump"]),
    ("import_csv", "csv", "csv", ["csv.DictReader"]),
    ("export_csv", "csv", "export_csv", ["csv.DictWriter"]),
    ("import_html", "html", "html", ["lxml.html + block walk"]),
    ("import_xlsx", "xlsx", "xlsx", ["calamine", "openpyxl"]),
    ("import_xliff", "xliff", "xliff", ["lxml iterparse"]),
    ("import_tmx", "tmx", "tmx", ["lxml iterparse"]),
    ("import_xliff_real", "xliff_real", "xliff", ["lxml iterparse"]),
    ("import_tmx_real", "tmx_real", "tmx", ["lxml iterparse"]),
]
PEER_WAYS = {"calamine": "calamine", "openpyxl": "openpyxl"}


def run_row(label, path, kind, peers, suffix=""):
    """Runs the ways of one row, alternating, and prints medians, ranges and ratios."""
    ways = [f"pavix{suffix}", f"pavix-off{suffix}", *(f"{peer}{suffix}" for peer in peers)]
    units = {}

    def measured(way):
        who = PEER_WAYS.get(way.removesuffix(suffix), way)
        result = run_measured(__file__, f"{kind}:{who}", path)
        units[way] = result["units"]
        return result

    results = alternating_rounds({way: lambda way=way: measured(way) for way in ways}, REPEATS)
    load = " ".join(f"{value:.1f}" for value in os.getloadavg())
    # Wall seconds, then the CPU seconds of all threads: on a shared machine the wall clock
    # carries the other processes' load, the CPU time much less of it.
    for clock, key in (("wall", "seconds"), ("CPU", "cpu_seconds")):
        seconds = {way: [result[key] for result in results[way]] for way in ways}
        pavix, off = ways[0], ways[1]
        line = f"{label} ({path.name}, {units[pavix]} units), {clock}: "
        line += f"pavix {spread(seconds[pavix])}, placeholders off {spread(seconds[off])}"
        for way in ways[2:]:
            ratio = ratio_shown(seconds[pavix], seconds[way])
            line += f"; {way} {spread(seconds[way])} ({units[way]} units): {ratio}"
            line += f", off {ratio_shown(seconds[off], seconds[way])}"
        print(f"{line}; load {load}", flush=True)


def main():
    only = set(sys.argv[1:])
    # Only the inputs of the rows asked for are generated.
    files = inputs(
        {
            file_kind
            for label, file_kind, _kind, _peers in ROWS_OF_TABLE
            if not only or label in only or f"{label}+walk" in only
        }
    )
    print(f"{REPEATS} runs per way: median [range]; ratio = peer / pavix (above 1: pavix faster)")
    for label, file_kind, kind, peers in ROWS_OF_TABLE:
        if only and label not in only and f"{label}+walk" not in only:
            continue
        if not only or label in only:
            run_row(label, files[file_kind], kind, peers)
        if label.startswith("import_") and (not only or f"{label}+walk" in only):
            run_row(f"{label} + walk", files[file_kind], kind, peers, "+walk")


if __name__ == "__main__":
    if len(sys.argv) == 3 and ":" in sys.argv[1]:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
