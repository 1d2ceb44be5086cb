"""A catalogue written as a workbook whose translation column is named by the catalogue's
language (``header_style="locale"``) reads back with every translation as a translation,
whatever language the catalogue names: a code the language table lacks (``ast``, ``cak``),
gettext's forms (``sr@latin``, ``zh_TW.Big5``) or an unknown code (``xx``). Judged over one
catalogue of each language of the corpus and of the machine's installed catalogues, the
written sheet read by openpyxl."""

from __future__ import annotations

import csv
import json
import re
from collections import defaultdict
from pathlib import Path

import openpyxl
import polib
import pytest
import python_calamine
from lxml import etree
from openpyxl.utils.escape import unescape

import pavix
from pavix.data.structure import BaseStructure, Data, TargetData

# Texts as the files hold them, placeholders and all.
AS_WRITTEN = {"runtime_placeholders": False, "inline_placeholders": False}
LANGUAGE = re.compile(rb'^"Language: ?([^"\\]*)\\n"$', re.M)


def language_of(path: Path) -> str:
    head = path.read_bytes()[:4096]
    found = LANGUAGE.search(head)
    return found.group(1).decode().strip() if found else ""


def one_per_language(paths) -> dict[str, Path]:
    """The smallest catalogue of each language its header names (none without one)."""
    found: dict[str, list[Path]] = defaultdict(list)
    for path in paths:
        language = language_of(path)
        if language:
            found[language].append(path)
    return {
        language: min(group, key=lambda p: (p.stat().st_size, p))
        for language, group in found.items()
    }


def spelled_alike(locale: str) -> str:
    return locale.replace("_", "-").lower()


# A character XML cannot hold is written "_xHHHH_", as the sheet format says; openpyxl hands
# inline strings out escaped, and its own unescape reads them.
def openpyxl_rows(path: Path, max_row: int | None = None) -> list[list]:
    workbook = openpyxl.load_workbook(path, read_only=True)
    try:
        rows = workbook.active.iter_rows(max_row=max_row, values_only=True)
        return [[unescape(cell) if isinstance(cell, str) else cell for cell in row] for row in rows]
    finally:
        workbook.close()


def calamine_rows(path: Path) -> list[list]:
    rows = python_calamine.CalamineWorkbook.from_path(str(path)).get_sheet_by_index(0).to_python()
    return [[cell if cell != "" else None for cell in row] for row in rows]


def round_trip(catalogue_path: Path, out: Path, source_locale: str, rows_of) -> list[str] | None:
    """What the workbook of the catalogue loses: the problems, none when it keeps all; None
    when the catalogue was not judged."""
    try:
        catalogue = pavix.parse.po(str(catalogue_path), source_locale, **AS_WRITTEN)
    except ValueError:
        return None  # a catalogue the reader refuses (broken syntax, another charset)
    locale = catalogue.target_locale
    translations = {unit_id: unit.target or None for unit_id, unit in catalogue.data.items()}
    workbook = out / f"{catalogue_path.stem}.{source_locale or 'none'}.xlsx"
    pavix.parse.write.xlsx(catalogue, str(workbook), header_style="locale")

    same = source_locale and spelled_alike(source_locale) == spelled_alike(locale)
    header = [source_locale or "source", f"target_{locale}" if same else locale]
    if openpyxl_rows(workbook, max_row=1)[0] != ["id", *header, "status", "comment"]:
        return [f"{catalogue_path}: header {openpyxl_rows(workbook, max_row=1)[0]}"]
    rows = rows_of(workbook)
    if {row[0]: row[2] for row in rows[1:]} != translations:
        return [f"{catalogue_path}: the sheet's cells differ from the catalogue"]

    read = pavix.parse.xlsx(str(workbook), **AS_WRITTEN)
    if [spelled_alike(each) for each in read.target_locales] != [spelled_alike(locale)]:
        return [f"{catalogue_path}: {locale!r} read back as {read.target_locales}"]
    (key,) = read.target_locales
    back = {
        unit_id: unit.targets[key].text if key in unit.targets else unit.target
        for unit_id, unit in read.data.items()
    }
    if back != translations:
        lost = sorted(
            unit_id for unit_id in translations if back.get(unit_id) != translations[unit_id]
        )
        return [
            f"{catalogue_path} ({locale!r}): {len(lost)} translations not read back, {lost[:3]}"
        ]
    if any(unit.extensions for unit in read.data.values()):
        return [f"{catalogue_path} ({locale!r}): a column read back as extra data"]
    return []


def check(catalogues: dict[str, Path], out: Path, rows_of, *, named_source: bool) -> int:
    """The number of catalogues judged, every one of them read back whole."""
    problems: list[str] = []
    judged = 0
    for _language, path in sorted(catalogues.items()):
        found = round_trip(path, out, "", rows_of)
        if found is None:
            continue
        judged += 1
        problems += found
        # A source column named by its locale beside it (the translation column of a
        # catalogue of the source's own language is then named "target_" and the locale).
        if named_source:
            problems += round_trip(path, out, "en", rows_of) or []
    assert not problems, "\n".join(problems)
    return judged


def test_every_corpus_language_reads_back_from_its_locale_layout(corpus, tmp_path):
    catalogues = one_per_language(p for p in corpus.rglob("*.po") if p.is_file())
    # The languages the table lacks and gettext's forms are among them.
    assert {"ast", "cak", "yue", "sr@latin", "ca@valencia", "zh_TW.Big5", "xx"} <= set(catalogues)
    assert check(catalogues, tmp_path, openpyxl_rows, named_source=True) >= 100


def test_every_installed_language_reads_back_from_its_locale_layout(installed_catalogues, tmp_path):
    catalogues = one_per_language(installed_catalogues)
    # A header naming a language by its English name is no language code.
    catalogues = {language: path for language, path in catalogues.items() if language != "Walloon"}
    # Thousands of cells a part: python-calamine reads them, openpyxl the header.
    assert check(catalogues, tmp_path, calamine_rows, named_source=False) > 0


@pytest.mark.parametrize(
    ("header", "read_as"),
    [
        # Without metadata a sheet's three-letter words stay data, and so do words before the
        # source column: only the locale layout's own rows read an unknown code.
        (["key", "en", "de"], {"de": 2}),
        (["id", "key", "en", "de"], {"de": 3}),
        (["id", "key", "en"], {}),
        (["id", "en", "Key", "status"], {}),
        (["en", "cak"], {}),
        (["id", "en", "cak", "status"], {"cak": 2}),
        (["id", "source", "xx", "xxx", "status"], {"xx": 2, "xxx": 3}),
        (["id", "en", "sr@latin", "zh_TW.Big5", "comment"], {"sr@latin": 2, "zh-TW.Big5": 3}),
        (["en", "sr@Latin"], {"sr@latin": 1}),
        (
            ["source", "target_fr-fr", "target_es_ES", "target_cak"],
            {"fr-FR": 1, "es-ES": 2, "cak": 3},
        ),
        (["target_de", "en"], {"de": 0}),
        # A language translated into itself: its source column and its "target_" column.
        (["id", "en", "target_en", "status"], {"en": 2}),
        (["target_en-us", "en_US", "de"], {"en-US": 0, "de": 2}),
    ],
)
def test_which_headers_name_translation_columns(tmp_path, header, read_as):
    path = tmp_path / "sheet.csv"
    path.write_text(
        ",".join(header) + "\r\n" + ",".join(f"v{i}" for i in range(len(header))) + "\r\n"
    )
    read = pavix.parse.csv(str(path))
    (unit,) = read.data.values()
    # A sheet of one translation column gives the unit's single target, of several its
    # targets by locale.
    found = {locale: target.text for locale, target in unit.targets.items()}
    if read.target_locale is not None:
        found[read.target_locale] = unit.target
    assert found == {locale: f"v{column}" for locale, column in read_as.items()}
    assert read.target_locales == tuple(read_as)


def test_multi_file_xliff_of_lower_case_locales_gives_one_column_per_locale(tmp_path):
    files = "".join(
        f'<file original="app" source-language="en-us" target-language="{locale}" datatype="x">'
        f'<body><trans-unit id="hello"><source>Hello</source><target state="translated">{text}'
        "</target></trans-unit></body></file>"
        for locale, text in (("fr-fr", "Bonjour"), ("ES_es", "Hola"))
    )
    source = tmp_path / "app.xlf"
    source.write_text(
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">' + files + "</xliff>"
    )
    document = pavix.parse.xliff(str(source))
    # The units' targets are keyed by the locales' one spelling, the document's own.
    assert document.target_locales == ("fr-FR", "es-ES")
    assert [list(unit.targets) for unit in document.data.values()] == [["fr-FR", "es-ES"]]
    for style, names in (
        ("locale", ["en-US", "fr-FR", "es-ES"]),
        ("generic", ["source", "target_fr-FR", "target_es-ES"]),
    ):
        workbook = tmp_path / f"{style}.xlsx"
        pavix.parse.write.xlsx(document, str(workbook), header_style=style)
        rows = openpyxl_rows(workbook)
        assert rows[0] == ["id", *names, "status", "comment"]
        read = pavix.parse.xlsx(str(workbook))
        assert read.target_locales == ("fr-FR", "es-ES")
        (unit,) = read.data.values()
        assert {locale: t.text for locale, t in unit.targets.items()} == {
            "fr-FR": "Bonjour",
            "es-ES": "Hola",
        }
        assert unit.extensions == {}


@pytest.mark.parametrize(
    ("write", "suffix"), [(pavix.parse.write.xlsx, "xlsx"), (pavix.parse.write.csv, "csv")]
)
def test_a_locale_the_units_spell_two_ways_is_one_column(tmp_path, write, suffix):
    units = {
        "a": Data(source="Open", targets={"fr_fr": TargetData(text="Ouvrir")}),
        "b": Data(
            source="Close",
            targets={"FR-fr": TargetData(text="Fermer"), "de": TargetData(text="Zu")},
        ),
    }
    document = BaseStructure("en", None, units, target_locales=("fr-FR",))
    path = tmp_path / f"sheet.{suffix}"
    write(document, str(path), header_style="locale")
    read = pavix.parse.file(str(path))
    assert read.target_locales == ("fr-FR", "de")
    assert [
        {locale: t.text for locale, t in unit.targets.items()} for unit in read.data.values()
    ] == [
        {"fr-FR": "Ouvrir", "de": None},
        {"fr-FR": "Fermer", "de": "Zu"},
    ]


def po_translations(path):
    return [entry.msgstr for entry in polib.pofile(str(path))]


def xml_targets(path):
    tree = etree.parse(str(path))
    found = tree.xpath(
        "//*[local-name()='target'] | //*[local-name()='tuv'][2]/*[local-name()='seg']"
    )
    return [element.text for element in found]


def csv_targets(path):
    with open(path, newline="", encoding="utf-8") as sheet:
        return [row["target"] for row in csv.DictReader(sheet)]


JUDGED = {
    "po": po_translations,
    "xliff": xml_targets,
    "tmx": xml_targets,
    "csv": csv_targets,
    "xlsx": lambda path: [row[2] for row in openpyxl_rows(path)[1:]],
    "json_i18n": lambda path: list(json.loads(path.read_text()).values()),
}


@pytest.mark.parametrize("writer", JUDGED)
def test_an_entry_spelling_the_document_locale_another_way_is_its_translation(tmp_path, writer):
    unit = Data(source="Open", targets={"fr_fr": TargetData(text="Ouvrir")})
    document = BaseStructure("en", "fr-FR", {"Open": unit})
    path = tmp_path / f"out.{writer}"
    getattr(pavix.parse.write, writer)(document, str(path))
    assert JUDGED[writer](path) == ["Ouvrir"]
