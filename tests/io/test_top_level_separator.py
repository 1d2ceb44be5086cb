"""Every walk over the members of a top-level JSON object reports a member followed by neither
"," nor "}" in the same words, at the character it stopped at: the JSON i18n locale-root and
leaf readers, both passes of the document dump reader and the JSON i18n regeneration."""

import json

import pytest

import pavix.parse.write.regen as regen
from pavix._formats.pavix.dump_stream import _iter_data, stream_pavix_json
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.parsers.json_i18n.streaming import inspect_locale_roots, iter_selected_root_leaves

MESSAGE = "Expected ',' or '}' in top-level JSON object"
LOCALE_ROOTS = '{"en": {}, "de": {} "fr": {}}'
DOCUMENT = BaseStructure("en", "pl", {"a": Data("x", targets={"pl": TargetData("y")})})

# (call on the file's path, its text, the member the walk stops at)
CASES = {
    "JSON i18n locale roots": (lambda path: inspect_locale_roots(str(path)), LOCALE_ROOTS, '"fr"'),
    "JSON i18n selected leaves": (
        lambda path: list(iter_selected_root_leaves(str(path), {})),
        LOCALE_ROOTS,
        '"fr"',
    ),
    "dump metadata pass": (stream_pavix_json, '{"source_locale":"en" "x":1}', '"x"'),
    "dump unit pass": (
        lambda path: list(_iter_data(path, 1)),
        '{"data":{"a":{"source":"x"}} "x":1}',
        '"x":1',
    ),
    "JSON i18n regeneration": (
        lambda path: regen.json_i18n(DOCUMENT, path, path.with_name("out.json")),
        '{"a": "x" "b": "y"}',
        '"b"',
    ),
}


@pytest.mark.parametrize(("call", "text", "member"), CASES.values(), ids=CASES.keys())
def test_a_missing_separator_between_top_level_members_reads_alike(tmp_path, call, text, member):
    path = tmp_path / "in.json"
    path.write_text(text, encoding="utf-8")
    with pytest.raises(json.JSONDecodeError) as raised:
        call(path)
    # The offset is the one just past the character read in the separator's place.
    assert raised.value.msg == f"{MESSAGE} at character offset {text.index(member) + 1}"
