"""Regeneration over the real CSV, XLSX, JSON i18n, TMX and XLIFF 1.x files of the shared
corpus that the format's reader reads: every other unit gets a numbered translation, and an
outside reader (csv, openpyxl, json, translate-toolkit, lxml) must find each one once, at its own
unit, find every other text as the original had it, and accept the output. A file whose
translations regeneration cannot place makes it raise, never succeed."""

import copy
import csv
import json
import re
import warnings
import zipfile

import openpyxl
import pytest
from lxml import etree
from translate.storage import tmx as ttk_tmx

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, TargetData

MARK = "\u2063"  # an invisible separator no corpus file holds
MARKED = re.compile(f"{MARK}(\\d+){MARK}")


def _text(number: int) -> str:
    return f"{MARK}{number}{MARK}tr\u00e9"


# -- outside readers: each gives {location: text} of every translatable cell of a file, and
# -- for a unit of the document the location its translation must reach


def _csv_cells(path):
    with open(path, encoding="utf-8-sig", newline="") as stream:
        rows = list(csv.reader(stream))
    return {(r, c): text for r, row in enumerate(rows) for c, text in enumerate(row)}, rows


def _xlsx_cells(path):
    with zipfile.ZipFile(path) as package:
        assert package.testzip() is None
    book = openpyxl.load_workbook(path, read_only=True)
    # Formula objects compare by identity: their text stands for them.
    rows = [
        [getattr(value, "text", value) for value in row]
        for row in book.worksheets[0].iter_rows(values_only=True)
    ]
    book.close()
    cells = {(r, c): v for r, row in enumerate(rows) for c, v in enumerate(row) if v is not None}
    return cells, rows


def _json_cells(path):
    def walk(node, trail):
        if isinstance(node, dict):
            for key, value in node.items():
                yield from walk(value, (*trail, key))
        elif isinstance(node, list):
            for index, value in enumerate(node):
                yield from walk(value, (*trail, index))
        else:
            yield trail, node

    with open(path, encoding="utf-8-sig") as stream:
        return dict(walk(json.load(stream), ())), None


def _tmx_cells(path):
    store = ttk_tmx.tmxfile.parsefile(str(path))
    etree.parse(str(path))
    return {index: unit.target for index, unit in enumerate(store.units)}, store


def _xliff_cells(path):
    # lxml, not translate-toolkit, which folds a plural group into one unit.
    root = etree.parse(str(path)).getroot()
    cells = {}
    for index, unit in enumerate(root.iter("{*}trans-unit")):
        target = unit.find("{*}target")
        cells[index, unit.get("id") or ""] = None if target is None else "".join(target.itertext())
    return cells, None


def _unescaped(text):
    # openpyxl leaves the _xHHHH_ escapes of SpreadsheetML text as they stand.
    return re.sub("_x([0-9A-Fa-f]{4})_", lambda found: chr(int(found[1], 16)), text)


def _row_holding(rows, unit):
    # The rows of the original whose cells hold the unit's source (a formula cell, which
    # openpyxl gives as its formula, is read by the import as its cached value).
    return {
        r
        for r, row in enumerate(rows)
        if unit.source in ["" if v is None else _unescaped(str(v)) for v in row]
        or not row
        or any(str(v).startswith("=") for v in row)
    }


def _csv_located(location, unit, original_rows, number):
    return location[0] in _row_holding(original_rows, unit)


def _json_located(location, unit, original_rows, number):
    path = tuple(json.loads(unit.extensions["json_path"]))
    return location[-len(path) :] == path


def _tmx_located(location, unit, store, number):
    return location == number


def _xliff_located(location, unit, store, number):
    return location[1] == unit.extensions["unit_id"]


def _is_xliff_1(path):
    # A file lxml refuses stays in: its reader must refuse it and so must regeneration.
    try:
        return not etree.parse(str(path)).getroot().get("version", "").startswith("2")
    except etree.XMLSyntaxError:
        return True


READ = {
    "csv": pavix.parse.csv,
    "xlsx": pavix.parse.xlsx,
    "json": pavix.parse.json_i18n,
    "tmx": pavix.parse.tmx,
    "xliff": pavix.parse.xliff,
}
WRITE = {
    "csv": regen.csv,
    "xlsx": regen.xlsx,
    "json": regen.json_i18n,
    "tmx": regen.tmx,
    "xliff": regen.xliff,
}
OUTSIDE = {
    "csv": (_csv_cells, _csv_located),
    "xlsx": (_xlsx_cells, _csv_located),
    "json": (_json_cells, _json_located),
    "tmx": (_tmx_cells, _tmx_located),
    "xliff": (_xliff_cells, _xliff_located),
}
# (format, folder, every n-th file, layout options for reading and regenerating): the
# workbooks are many and alike, so a sample is read. No corpus workbook names a target
# column, so they are also read the way a user would translate them, into column B.
GROUPS = [
    ("csv", "peers/csv", 1, {}),
    ("xlsx", "peers/xlsx/pyexcel-xlsx", 1, {}),
    ("xlsx", "peers/xlsx/gh-xlsxwriter", 4, {}),
    ("xlsx", "peers/xlsx/pyexcel-xlsx", 1, {"target_column": "B"}),
    ("xlsx", "peers/xlsx/gh-xlsxwriter", 2, {"target_column": "B"}),
    ("json", "peers/json", 1, {}),
    ("tmx", "tmx", 1, {}),
    ("xliff", "xliff", 1, {}),
    ("xliff", "peers/xliff", 1, {}),
]


def _read(fmt, path, options):
    # Texts as the file holds them, with no placeholder rewriting.
    return READ[fmt](
        str(path),
        progress=False,
        runtime_placeholders=False,
        inline_placeholders=False,
        **options,
    )


def _fill(document):
    filled = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        if number % 2 == 0:
            unit.target = filled[unit_id] = _text(number)
            if document.target_locale:
                unit.targets = {**unit.targets, document.target_locale: TargetData(_text(number))}
    return filled


@pytest.mark.parametrize("fmt, group, step, options", GROUPS)
def test_every_corpus_file_regenerates(corpus, tmp_path, fmt, group, step, options):
    files = sorted(path for path in (corpus / group).rglob("*") if path.is_file())[::step]
    files = [path for path in files if path.suffix != ".tsv"]
    if fmt == "xliff":
        files = [path for path in files if _is_xliff_1(path)]
    assert files
    cells_of, located = OUTSIDE[fmt]
    output = tmp_path / f"out{files[0].suffix}"
    regenerated = refused = translated = 0
    for path in files:
        try:
            document = _read(fmt, path, options)
        except (ValueError, OSError):
            with pytest.raises((ValueError, OSError)):
                WRITE[fmt](BaseStructure("en", "pl", {}), path, output, **options)
            continue
        units = list(document.data.values())
        # A workbook read with a chosen target column: the units not filled keep what the
        # import read from their target cells (dates, numbers, booleans), which must come
        # back unchanged, type included.
        filled = _fill(document)
        try:
            with warnings.catch_warnings(record=True) as warned:
                warnings.simplefilter("always")
                WRITE[fmt](document, path, output, **options)
        except ValueError as error:
            # Refused before writing: named file and unit, no output. (An empty sheet read
            # with a chosen target column gives no unit, and its layout is refused.)
            assert not output.exists(), path
            if not units:
                refused += 1
                continue
            assert str(path) in str(error), path
            assert any(repr(unit_id) in str(error) for unit_id in filled), error
            refused += 1
            continue
        before, original = cells_of(path)
        after, _ = cells_of(output)
        found = {}
        for location, text in after.items():
            numbers = MARKED.findall(str(text)) if text is not None else []
            if not numbers:
                # Every cell without a new translation reads as the original's.
                assert before.get(location) == text, (path, location)
                continue
            assert len(numbers) == 1 and str(text) == _text(int(numbers[0])), (path, location)
            found[int(numbers[0])] = location
        # A target cell holding a formula keeps it, and the run warns naming the cell.
        kept = [w for w in warned if "holds a formula" in str(w.message)]
        expected = [n for n in range(len(units)) if n % 2 == 0]
        assert set(found) <= set(expected) and len(found) + len(kept) == len(expected), path
        for number, location in found.items():
            assert located(location, units[number], original, number), (path, number)
        output.unlink()
        regenerated += 1
        translated += len(filled)
    assert regenerated + refused
    print(
        f"{fmt} {group} {options}: {regenerated} regenerated and checked"
        f" ({translated} translations), {refused} refused, of {len(files)}"
    )


def _file_languages(root) -> list[str]:
    return [file.get("target-language") or "" for file in root.iter("{*}file")]


def _several_languages(corpus, folder):
    """Every XLIFF 1.x of both halves whose <file> elements are of more than one target
    language, as it stands; and, the corpora holding few such files, each XLIFF 1.x of one
    language joined with the next of another (its <file> added after its own): one document,
    two target locales, every unit real."""
    roots = []
    halves = [corpus / "xliff", corpus / "peers" / "xliff"]
    for path in sorted(path for half in halves for path in half.rglob("*") if path.is_file()):
        try:
            root = etree.parse(str(path)).getroot()
        except etree.XMLSyntaxError:
            continue
        if root.get("version", "").startswith("2"):
            continue
        languages = _file_languages(root)
        if len(set(languages)) > 1:
            (folder / path.name).write_bytes(path.read_bytes())
            yield folder / path.name
        elif len(languages) == 1 and languages[0]:
            roots.append((path, root))
    for number, (path, root) in enumerate(roots):
        other = next(
            (
                o
                for p, o in roots[number + 1 :] + roots[:number]
                if o.tag == root.tag and _file_languages(o) != _file_languages(root)
            ),
            None,
        )
        if other is None:
            continue
        joined_root = copy.deepcopy(root)
        joined_root.append(copy.deepcopy(next(other.iter("{*}file"))))
        joined = folder / f"joined-{number}-{path.name}"
        etree.ElementTree(joined_root).write(str(joined), xml_declaration=True, encoding="UTF-8")
        yield joined


def test_every_corpus_xliff_of_several_target_languages_places_every_unit(corpus, tmp_path):
    """The README's idiom on every unit, read and regenerated as a user does: each unit's
    target is its source behind the mark, codes and placeholders as the source has them."""

    def content(element):
        return "".join(element.itertext()), [
            (etree.QName(code).localname, dict(code.attrib)) for code in element.iterdescendants()
        ]

    output = tmp_path / "out.xlf"
    placed = files = 0
    for path in _several_languages(corpus, tmp_path):
        document = pavix.parse.xliff(str(path), progress=False)
        assert len(document.target_locales) > 1, path.name
        for unit in document.data.values():
            unit.target = "[xx] " + unit.source
        regen.xliff(document, path, output)
        units = list(etree.parse(str(output)).iter("{*}trans-unit"))
        assert len(units) == len(list(etree.parse(str(path)).iter("{*}trans-unit"))), path.name
        for unit in units:
            source_text, source_codes = content(unit.find("{*}source"))
            target_text, target_codes = content(unit.find("{*}target"))
            assert target_text == "[xx] " + source_text, (path.name, unit.get("id"))
            assert target_codes == source_codes, (path.name, unit.get("id"))
        placed += len(units)
        files += 1
    assert files >= 50 and placed > 5000
    print(f"XLIFF of several target languages: {placed} units placed in {files} files")
