"""Writers give back the texts of units with many projected placeholders: a text's codes are
looked up in place when few and through an index when many, so both sides of that bound are
read here, with the files read back by the standard library's own readers."""

import csv
import json
import re

import pytest

from pavix import exporters, placeholders
from pavix.data.structure import BaseStructure, Data

# Counts on both sides of the bound where a text's codes move from an inline list to an index.
COUNTS = [1, 15, 16, 17, 40]


def numbered(count):
    """A source with `count` positional printf placeholders, and a target holding them in
    reverse order."""
    source = " ".join(f"w{n} %{n}$s" for n in range(1, count + 1))
    target = " ".join(f"v{n} %{n}$s" for n in range(count, 0, -1))
    return source, target


def literal(text):
    """The text with its n-th placeholder written as the n-th token."""
    counter = iter(range(1, 10**6))
    return re.sub(r"%\d+\$s", lambda _match: f"{{PAVIX_P{next(counter)}}}", text)


def document(count):
    source, target = numbered(count)
    unit = placeholders.project_data(Data(source, target=target))
    assert "%" not in unit.source  # every placeholder was projected
    return BaseStructure(source_locale="en", target_locale="de", data={"k": unit}), source, target


@pytest.mark.parametrize("count", COUNTS)
def test_csv_gives_back_texts_and_literal_tokens(tmp_path, count):
    doc, source, target = document(count)
    resolved, kept = tmp_path / "resolved.csv", tmp_path / "kept.csv"
    exporters.export_csv(doc, str(resolved))
    exporters.export_csv(doc, str(kept), resolve_placeholders=False)
    with resolved.open(encoding="utf-8", newline="") as handle:
        (row,) = csv.DictReader(handle)
    assert (row["source"], row["target"]) == (source, target)
    with kept.open(encoding="utf-8", newline="") as handle:
        (row,) = csv.DictReader(handle)
    assert row["source"] == literal(source)


@pytest.mark.parametrize("count", COUNTS)
def test_json_gives_back_texts(tmp_path, count):
    doc, source, target = document(count)
    out = tmp_path / "out.json"
    exporters.export_json_i18n(doc, str(out))
    assert json.loads(out.read_text(encoding="utf-8")) == {"k": target}
    source_only = placeholders.project_data(Data(source))
    exporters.export_json_i18n(
        BaseStructure(source_locale="en", target_locale=None, data={"k": source_only}), str(out)
    )
    assert json.loads(out.read_text(encoding="utf-8")) == {"k": source}


@pytest.mark.parametrize("count", COUNTS)
def test_resolving_and_literalising_a_unit(count):
    source, target = numbered(count)
    unit = placeholders.project_data(Data(source, target=target))
    resolved = placeholders.resolve_data(unit)
    assert (resolved.source, resolved.target) == (source, target)
    assert placeholders.literalize_data(unit).source == literal(source)


@pytest.mark.parametrize("count", [count for count in COUNTS if count > 1])
def test_a_code_referenced_twice_is_refused_among_many(count):
    source, _target = numbered(count)
    unit = placeholders.project_data(Data(source))
    parts = list(unit.tags.source_parts)
    codes = [index for index, part in enumerate(parts) if hasattr(part, "ref")]
    # The last code part names the first code again.
    parts[codes[-1]] = parts[codes[0]]
    unit.tags.source_parts = parts
    with pytest.raises(ValueError, match="duplicate code-part reference"):
        placeholders.resolve_data(unit)


@pytest.mark.parametrize("count", COUNTS)
def test_an_edited_target_takes_the_source_placeholders(tmp_path, count):
    doc, _source, target = document(count)
    unit = doc.data["k"]
    # A translation written afterwards with the source's tokens, in reverse order.
    unit.target = " ".join(f"v{n} {{PAVIX_P{n}}}" for n in range(count, 0, -1))
    out = tmp_path / "out.csv"
    exporters.export_csv(doc, str(out))
    with out.open(encoding="utf-8", newline="") as handle:
        (row,) = csv.DictReader(handle)
    assert row["target"] == target


def _written_texts(doc, tmp_path, writer):
    """(source, target) of the one unit as csv or json reads the written file (the JSON file
    holds the target alone)."""
    if writer == "csv":
        out = tmp_path / "out.csv"
        exporters.export_csv(doc, str(out))
        with out.open(encoding="utf-8", newline="") as handle:
            (row,) = csv.DictReader(handle)
        return row["source"], row["target"]
    out = tmp_path / "out.json"
    exporters.export_json_i18n(doc, str(out), False)
    return None, json.loads(out.read_text(encoding="utf-8"))["k"]


@pytest.mark.parametrize("writer", ["csv", "json"])
@pytest.mark.parametrize("count", COUNTS)
def test_an_edited_text_keeps_its_codes(tmp_path, count, writer):
    """An edit that keeps the text's own tokens (its codes looked up in place up to the bound,
    through an index past it) writes each of its own placeholders where the edit put it."""
    doc, source, target = document(count)
    unit = doc.data["k"]
    unit.target = "NEW " + unit.target
    unit.source = "NEW " + unit.source
    written_source, written_target = _written_texts(doc, tmp_path, writer)
    assert written_target == "NEW " + target
    assert written_source in (None, "NEW " + source)
