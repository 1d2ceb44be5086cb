"""Sheets and the columns named by a locale. A sheet read for its "target" column, or for one
target locale, reads that column alone as translations; a reviewer's column named by another
locale is kept as an extension, and the reader says so at WARNING, naming the sheet and the
column, so that its translations are not taken for applied. A document translating a language
into itself is written with a source and a "target_" column that read back. Judged by the
sheets as openpyxl and the csv module write and read them."""

from __future__ import annotations

import csv
from pathlib import Path

import openpyxl
import pytest
from lxml import etree

import pavix
from pavix.data.structure import BaseStructure, Data, TargetData


def write_sheet(path: Path, rows: list[list[str]]) -> Path:
    if path.suffix == ".csv":
        with path.open("w", newline="", encoding="utf-8") as stream:
            csv.writer(stream).writerows(rows)
    else:
        workbook = openpyxl.Workbook()
        workbook.active.title = "Review"
        for row in rows:
            workbook.active.append(row)
        workbook.save(path)
    return path


def read(path: Path, **options):
    return (pavix.parse.csv if path.suffix == ".csv" else pavix.parse.xlsx)(str(path), **options)


def named(path: Path) -> str:
    return repr(str(path)) + ("" if path.suffix == ".csv" else ", sheet 'Review'")


@pytest.mark.parametrize("suffix", [".csv", ".xlsx"])
@pytest.mark.parametrize("column", ["fr", "fr_FR", "fr-FR", "target_fr"])
def test_a_reviewers_locale_column_beside_the_target_column_is_said(
    tmp_path, pavix_warnings, suffix, column
):
    path = write_sheet(
        tmp_path / f"review{suffix}",
        [
            ["id", "source", "target", "status", "comment", column],
            ["a", "Hi", "Hallo", "", "", "Salut"],
        ],
    )
    document = read(path)
    (unit,) = document.data.values()
    assert (unit.target, unit.targets, unit.extensions) == ("Hallo", {}, {column: "Salut"})
    locale = column.removeprefix("target_").replace("_", "-")
    assert pavix_warnings() == [
        f"{named(path)}: column {column!r} names the locale {locale!r} but is read into each "
        f"unit's extensions[{column!r}], not as its translations: a sheet with a 'target' "
        "column, or read for one target locale, reads that column alone (name this one in "
        "target_columns to read it)"
    ]
    # Named among the target columns, it is read as that locale's translations.
    document = read(path, target_columns={"de": "target", "fr": column})
    (unit,) = document.data.values()
    assert {locale: entry.text for locale, entry in unit.targets.items()} == {
        "de": "Hallo",
        "fr": "Salut",
    }


@pytest.mark.parametrize(
    ("header", "options", "said"),
    [
        # Another locale beside the one read for: kept and said.
        (["en", "de", "fr"], {"target_locale": "de"}, ["fr"]),
        # Without a target column every language column is a translation.
        (["id", "source", "fr", "de"], {}, []),
        (["en", "de", "fr"], {}, []),
        # Columns that name no locale are no reviewer's translations.
        (["id", "source", "target", "note", "Reviewer"], {}, []),
    ],
)
def test_only_a_locale_column_kept_as_an_extension_is_said(
    tmp_path, pavix_warnings, header, options, said
):
    path = write_sheet(tmp_path / "sheet.csv", [header, [f"v{i}" for i in range(len(header))]])
    document = read(path, **options)
    (unit,) = document.data.values()
    kept = [column for column in said if unit.extensions.get(column) == f"v{header.index(column)}"]
    assert kept == said
    assert [message.split(":")[1].split("'")[1] for message in pavix_warnings()] == said


XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
INTO_ITSELF = [
    "deb-php-symfony-validator/"
    "usr__share__php__Symfony__Component__Validator__Resources__translations__validators.en.xlf",
    "gh-symfony-translation/Tests__Fixtures__resources-tool-info.xlf",
]


@pytest.mark.parametrize("name", INTO_ITSELF)
@pytest.mark.parametrize("suffix", [".xlsx", ".csv"])
def test_a_language_translated_into_itself_reads_back_from_its_sheet(
    corpus, tmp_path, name, suffix
):
    source = corpus / "peers" / "xliff" / name
    tree = etree.parse(str(source))
    (file,) = tree.iter(f"{XLIFF}file")
    language = file.get("target-language")
    assert language == file.get("source-language")
    expected = {
        unit.findtext(f"{XLIFF}source"): unit.findtext(f"{XLIFF}target")
        for unit in tree.iter(f"{XLIFF}trans-unit")
    }
    document = pavix.parse.xliff(str(source), runtime_placeholders=False, inline_placeholders=False)
    sheet = tmp_path / f"review{suffix}"
    getattr(pavix.parse.write, suffix[1:])(document, str(sheet), header_style="locale")
    if suffix == ".csv":
        with sheet.open(newline="", encoding="utf-8") as stream:
            header = next(csv.reader(stream))
    else:
        workbook = openpyxl.load_workbook(sheet, read_only=True)
        header = list(next(workbook.active.iter_rows(values_only=True)))
        workbook.close()
    assert header == ["id", language, f"target_{language}", "status", "comment"]
    back = read(sheet, runtime_placeholders=False, inline_placeholders=False)
    assert (back.source_locale, back.target_locale) == (language, language)
    assert {unit.source: unit.target for unit in back.data.values()} == expected


def test_a_document_of_several_locales_one_its_source_language_reads_back(tmp_path):
    units = {"a": Data("Color", targets={"en": TargetData("Colour"), "de": TargetData("Farbe")})}
    document = BaseStructure("en", None, units, ("en", "de"))
    pavix.parse.write.xlsx(document, str(tmp_path / "two.xlsx"), header_style="locale")
    workbook = openpyxl.load_workbook(tmp_path / "two.xlsx", read_only=True)
    rows = [list(row) for row in workbook.active.iter_rows(values_only=True)]
    workbook.close()
    assert rows == [
        ["id", "en", "target_en", "de", "status", "comment"],
        ["a", "Color", "Colour", "Farbe", None, None],
    ]
    back = pavix.parse.xlsx(str(tmp_path / "two.xlsx"))
    assert back.target_locales == ("en", "de")
    (unit,) = back.data.values()
    assert {locale: entry.text for locale, entry in unit.targets.items()} == {
        "en": "Colour",
        "de": "Farbe",
    }
