"""The JSON document dump encodes a lone surrogate as it stands, wherever the text sits: the
text handed to the output stream is what Python's json module writes for the same document,
and reads back with the surrogate in its place. The stream then decides: a file in UTF-8
refuses the unit by name (tests/exporters/test_unencodable_units.py)."""

from __future__ import annotations

import io
import json

import pytest
from pavix.pavixcore import io as native_io

from pavix.data.structure import BaseStructure, Data, Meta, TargetData

HIGH, LOW = "\ud800", "\udfff"


def unit(**fields) -> dict[str, Data]:
    return {fields.pop("unit_id", "greeting"): Data(**{"source": "Hello", **fields})}


# Where the lone surrogate stands, and the path to it in what json reads back.
CASES = {
    "unit id": (
        BaseStructure("en", "fr", unit(unit_id=f"greet{HIGH}")),
        ["data", f"greet{HIGH}", "source"],
        "Hello",
    ),
    "source": (
        BaseStructure("en", "fr", unit(source=f"Hel{LOW}lo")),
        ["data", "greeting", "source"],
        f"Hel{LOW}lo",
    ),
    "target at the end": (
        BaseStructure("en", "fr", unit(target=f"Bonjour{HIGH}")),
        ["data", "greeting", "target"],
        f"Bonjour{HIGH}",
    ),
    "locale entry": (
        BaseStructure("en", "fr", unit(targets={"fr": TargetData(text=f"{LOW}Salut")})),
        ["data", "greeting", "targets", "fr", "text"],
        f"{LOW}Salut",
    ),
    "key of a unit's meta extensions": (
        BaseStructure("en", "fr", unit(meta=Meta(extensions={f"note{HIGH}": "kept"}))),
        ["data", "greeting", "meta", "extensions", f"note{HIGH}"],
        "kept",
    ),
    "list in a unit's extensions": (
        BaseStructure("en", "fr", unit(extensions={"seen": ["a", f"b{HIGH}{LOW}c", LOW]})),
        ["data", "greeting", "extensions", "seen"],
        # A pair of surrogates stays two code points, as the text held them.
        ["a", f"b{HIGH}{LOW}c", LOW],
    ),
    "document extension": (
        BaseStructure("en", "fr", unit(), extensions={f"origin{LOW}": f"tool{HIGH}"}),
        ["extensions", f"origin{LOW}"],
        f"tool{HIGH}",
    ),
}


@pytest.mark.parametrize("case", CASES)
def test_lone_surrogate_reaches_the_stream_as_json_writes_it(case):
    document, path, expected = CASES[case]
    stream = io.StringIO()
    native_io.write_document_dump(document, stream, False)
    written = stream.getvalue()
    read = json.loads(written)
    value = read
    for key in path:
        value = value[key]
    assert value == expected
    assert written == json.dumps(read, indent=2, ensure_ascii=False) + "\n"
