"""A text no output can encode (a lone surrogate: a JSON file's "\\ud800" reads as one) is
refused by every writer naming the unit and the output, and nothing is written: the output
keeps what it held and no scratch file stays beside it."""

from __future__ import annotations

import json

import pytest

import pavix
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.logic import Pavix

WRITERS = {
    "po": pavix.parse.write.po,
    "xliff": pavix.parse.write.xliff,
    "tmx": pavix.parse.write.tmx,
    "csv": pavix.parse.write.csv,
    "xlsx": pavix.parse.write.xlsx,
    "json": pavix.parse.write.json_i18n,
    "pavix": pavix.parse.write.pavix,
    "html": pavix.parse.write.html,
    # The JSON document dump, which a document facade writes for ".json".
    "dump.json": lambda document, path: Pavix(document).output(path),
}

SURROGATE = "\ud800"


def document(field: str) -> BaseStructure:
    fine = Data(source="Open", target="Ouvrir")
    if field == "id":
        units = {"fine": fine, f"bad{SURROGATE}": Data(source="Close", target="Fermer")}
    elif field == "target":
        units = {"fine": fine, "bad": Data(source="Close", target=f"Fer{SURROGATE}mer")}
    else:  # a target of the unit's own locale entries
        entry = TargetData(text=f"Fer{SURROGATE}mer")
        units = {"fine": fine, "bad": Data(source="Close", targets={"fr": entry})}
    return BaseStructure("en", "fr", units)


@pytest.mark.parametrize("field", ["target", "id", "targets"])
@pytest.mark.parametrize("writer", WRITERS)
def test_unit_that_cannot_be_encoded_is_named_and_nothing_is_written(tmp_path, writer, field):
    output = tmp_path / f"out.{writer}"
    output.write_bytes(b"previous")
    with pytest.raises(ValueError) as refused:
        WRITERS[writer](document(field), str(output))
    message = str(refused.value)
    assert repr(str(output)) in message, message
    assert repr("bad" if field != "id" else f"bad{SURROGATE}") in message, message
    assert "surrogate" in message
    assert not isinstance(refused.value, UnicodeError)
    assert output.read_bytes() == b"previous"
    assert [path.name for path in tmp_path.iterdir()] == [output.name]


@pytest.mark.parametrize("read", [pavix.parse.json_i18n, pavix.stream.json_i18n])
@pytest.mark.parametrize("writer", ["po", "csv", "xlsx", "json", "xliff"])
def test_json_catalogue_holding_a_lone_surrogate(tmp_path, read, writer):
    # The road the reader keeps such a text on: a JSON catalogue that spells one.
    source = tmp_path / "fr.json"
    source.write_text(json.dumps({"open": "Ouvrir", "close": f"Fer{SURROGATE}mer"}))
    output = tmp_path / f"out.{writer}"
    with pytest.raises(ValueError, match=r"nothing was written to .*out\.\w+.*unit 'close'"):
        WRITERS[writer](read(str(source)), str(output))
    assert not output.exists()


def test_jsonl_of_a_catalogue_holding_a_lone_surrogate(tmp_path):
    source = tmp_path / "fr.json"
    source.write_text(json.dumps({"open": "Ouvrir", "close": f"Fer{SURROGATE}mer"}))
    output = tmp_path / "out.jsonl"
    output.write_text("previous\n")
    with pytest.raises(ValueError, match=r"nothing was written to .*out\.jsonl.*unit 'close'"):
        pavix.stream.write_jsonl(str(source), str(output))
    assert output.read_text() == "previous\n"
