"""The JSON document dump written by ``Pavix.output``: exactly what the interpreter's JSON
encoder writes for the document's tree, unit by unit, through the atomic output."""

import dataclasses
import datetime
import json
import math
import os
from pathlib import Path

import polib
import pytest

from pavix import parse
from pavix._formats.pavix.dump_stream import stream_pavix_json
from pavix.data.structure import BaseStructure, CodePart, Data, Meta, Tags, TextPart
from pavix.data.tag_types import TieData, TieType
from pavix.io import load_pavix_json
from pavix.logic import Pavix


def _tree(document):
    """The document as maps, by the standard library: units through dataclasses.asdict,
    document-level values as they are."""
    tree = {
        field.name: getattr(document, field.name)
        for field in dataclasses.fields(document)
        if field.name != "data"
    }
    tree["data"] = {unit_id: dataclasses.asdict(unit) for unit_id, unit in document.data.items()}
    return tree


def _oracle(document):
    return json.dumps(_tree(document), indent=2, ensure_ascii=False, default=str) + "\n"


def _dump(document, path, **flags):
    Pavix(document).output(path, **flags)
    return Path(path).read_text(encoding="utf-8")


def test_a_real_catalogue_is_written_as_the_json_encoder_writes_it(corpus, tmp_path):
    document = parse.po(
        str(corpus / "po" / "glib20.ga.po"),
        progress=False,
        runtime_placeholders=False,
        inline_placeholders=False,
    )
    assert _dump(document, tmp_path / "ga.json") == _oracle(document)
    assert load_pavix_json(tmp_path / "ga.json") == document


def test_units_with_inline_content_are_written_resolved_or_literal(corpus, tmp_path):
    from pavix.placeholders import literalize_data, resolve_data

    document = parse.po(str(corpus / "po" / "glib20.sl.po"), progress=False)
    assert any(unit.tags is not None for unit in document.data.values())
    for flag, project in ((True, resolve_data), (False, literalize_data)):
        projected = dataclasses.replace(
            document,
            data={
                key: unit if unit.tags is None else project(unit)
                for key, unit in document.data.items()
            },
        )
        assert _dump(document, tmp_path / "sl.json", resolve_placeholders=flag) == _oracle(
            projected
        )
    # The stored units are left as they were.
    assert document == parse.po(str(corpus / "po" / "glib20.sl.po"), progress=False)


def _small(**fields):
    return BaseStructure(source_locale="en", target_locale="de", data={}, **fields)


def test_a_document_without_units_keeps_data_on_two_lines(tmp_path):
    text = _dump(_small(), tmp_path / "empty.json")
    assert text.endswith('  "data": {\n  }\n}\n')
    assert '"target_locales": [],\n' in text and '"extensions": {},\n' in text
    assert json.loads(text)["data"] == {}


def test_values_of_every_kind(tmp_path):
    document = _small(
        extensions={"when": datetime.date(2024, 5, 1), "meta": Meta(usage_count=2), "n": (1, 2)}
    )
    tie = TieData(
        id="1", type=TieType("b.open"), attributes={}, attribute_data="", position=0, order=0
    )
    # A unit with inline content is written as the writers project it: its parts say its text.
    document.data['Grüße\n"x"'] = Data(
        source="a",
        tags=Tags(source_tag_map={"1": tie}, source_parts=[CodePart(ref="1"), TextPart(value="a")]),
        meta=Meta(usage_count=1),
    )
    # Unusual values sit in a unit without inline content, which is written as stored.
    document.data["odd"] = Data(
        source="line\nbreak\u0001",
        meta=Meta(extensions={"nested": Meta(max_length=4), 1: "one", None: 1.5}),
        extensions={"non_finite": [math.nan, math.inf, -math.inf], True: 0.1},
    )
    text = _dump(document, tmp_path / "kinds.json")
    tags = json.loads(text)["data"]['Grüße\n"x"']["tags"]
    assert tags["source_parts"] == [{"ref": "1"}, {"value": "a"}]
    assert '"when": "2024-05-01"' in text and '"meta": "Meta(' in text
    assert '"Grüße\\n\\"x\\"": {' in text and "NaN,\n" in text and "-Infinity\n" in text
    expected = json.dumps(
        {**_tree(document), "data": {k: dataclasses.asdict(v) for k, v in document.data.items()}},
        indent=2,
        ensure_ascii=False,
        default=str,
    )
    assert text == expected + "\n"


@pytest.mark.parametrize(
    ("change", "error"),
    [
        (lambda data: data.update(bad="not a unit"), TypeError),
        (lambda data: data.update({3: Data(source="x")}), TypeError),
        (lambda data: data["a"].extensions.update({(1, 2): "tuple key"}), TypeError),
        # Refused naming the unit and the output (tests/exporters/test_unencodable_units.py).
        (lambda data: data.update(lone=Data(source="\ud800")), ValueError),
    ],
)
def test_a_failed_write_leaves_the_previous_file(tmp_path, change, error):
    document = _small()
    document.data["a"] = Data(source="A")
    target = tmp_path / "doc.json"
    _dump(document, target)
    before = target.read_bytes()
    change(document.data)
    with pytest.raises(error):
        Pavix(document).output(target)
    assert target.read_bytes() == before
    assert os.listdir(tmp_path) == ["doc.json"]


def test_non_finite_numbers_read_back_through_both_dump_readers(tmp_path):
    document = _small()
    document.data["a"] = Data(source="A", meta=Meta(extensions={"scores": [math.inf, -math.inf]}))
    document.data["b"] = Data(source="B", extensions={"score": math.nan})
    target = tmp_path / "doc.json"
    Pavix(document).output(target)
    whole = load_pavix_json(target)
    streamed = dict(stream_pavix_json(target).items)
    # The readers keep extension values as text; what counts is that both read the words.
    for units in (whole.data, streamed):
        assert units["a"].meta.extensions == {"scores": "[inf, -inf]"}
        assert units["b"].extensions == {"score": "nan"}


@pytest.mark.parametrize(
    ("flag", "expected"),
    [(True, "Vers %2$s, déplacer %1$s"), (False, "Vers {PAVIX_P2}, déplacer {PAVIX_P1}")],
)
def test_a_translation_edited_since_the_read_is_written_as_the_writers_project_it(
    tmp_path, flag, expected
):
    # C's %s can be numbered, so the moved placeholders are; a writer puts them back alike.
    catalogue = tmp_path / "messages.po"
    catalogue.write_text(
        'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
        '#, c-format\nmsgid "Move %s to %s"\nmsgstr "Déplacer %s vers %s"\n',
        encoding="utf-8",
    )
    document = parse.po(catalogue, "en", "fr", progress=False)
    (unit,) = document.data.values()
    assert unit.source == "Move {PAVIX_P1} to {PAVIX_P2}"
    unit.target = "Vers {PAVIX_P2}, déplacer {PAVIX_P1}"
    dumped = json.loads(_dump(document, tmp_path / "edited.json", resolve_placeholders=flag))
    (written,) = dumped["data"].values()
    assert written["target"] == expected
    if flag:
        parse.write.po(document, tmp_path / "edited.po")
        (entry,) = polib.pofile(str(tmp_path / "edited.po"))
        assert entry.msgstr == expected
