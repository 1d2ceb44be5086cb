import json

import pytest
from dump_documents import dump_text, full_document, to_json_value
from hypothesis import given, settings
from hypothesis import strategies as st

from pavix._formats.pavix import dump_reader as dump
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    Tags,
    TargetData,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.io import load_pavix_json, load_pavix_json_bytes


def load(document):
    return load_pavix_json_bytes(json.dumps(document).encode())


def unit(**members):
    return load({"source_locale": "en", "data": {"u": {"source": "s", **members}}}).data["u"]


def test_document_with_every_record_kind_loads_back_equal(tmp_path, document):
    path = tmp_path / "doc.json"
    path.write_text(dump_text(document), encoding="utf-8")
    assert load_pavix_json(path) == document
    assert load_pavix_json(str(path)) == document
    assert load_pavix_json_bytes(dump_text(document, indent=None).encode()) == document
    assert list(load_pavix_json(path).data) == ["u1", "u2", 'u/3 "id"']


def test_defaults_of_a_minimal_document_and_unit():
    loaded = load({"source_locale": "en", "data": {"u": {"source": "s"}}})
    assert loaded.target_locale is None and loaded.format_version == "0.1"
    assert loaded.target_locales == () == loaded.target_languages
    assert (loaded.export_origin, loaded.export_timestamp, loaded.extensions) == ("", "", {})
    assert loaded.data == {"u": Data(source="s")}
    assert loaded.data["u"].meta == Meta() and loaded.data["u"].status is TranslationStatus.UNKNOWN
    assert load({"source_locale": "en"}).data == {}


@pytest.mark.parametrize(
    "members, field, expected",
    [
        ({"meta": {"usage_count": "42"}}, "meta", Meta(usage_count=42)),
        ({"meta": {"usage_count": " 42 "}}, "meta", Meta(usage_count=42)),
        ({"meta": {"usage_count": "1_000"}}, "meta", Meta(usage_count=1000)),
        ({"meta": {"usage_count": True}}, "meta", Meta(usage_count=1)),
        ({"meta": {"min_length": -3}}, "meta", Meta(min_length=-3)),
        ({"meta": {"max_length": 10**30}}, "meta", Meta(max_length=10**30)),
        (
            {"extensions": {"a": 1, "b": None, "c": True, "d": {"e": [1]}, "f": 1.5}},
            "extensions",
            {"a": "1", "b": "None", "c": "True", "d": "{'e': [1]}", "f": "1.5"},
        ),
        ({"source": 1e16}, "source", "1e+16"),
        ({"source": 1e999999}, "source", "inf"),
        ({"source": None}, "source", "None"),
        ({"source": ["a", 1]}, "source", "['a', 1]"),
        ({"target": 5}, "target", "5"),
        ({"status": "translated"}, "status", TranslationStatus.TRANSLATED),
        ({"tags": None, "plural": None, "targets": None}, "targets", {}),
        (
            {"comments": [{"context": None}, {}]},
            "comments",
            [Comment(context="None"), Comment(context="")],
        ),
        (
            {
                "tags": {
                    "source_tag_map": [],
                    "target_tag_map": 0,
                    "source_parts": {},
                    "target_parts": "",
                }
            },
            "tags",
            Tags(),
        ),
        (
            {"tags": {"source_parts": [{"ref": None}, {}, {"ref": 1, "value": "v"}, {"value": 2}]}},
            "tags",
            Tags(
                source_parts=[
                    CodePart(ref="None"),
                    TextPart(value=""),
                    CodePart(ref="1"),
                    TextPart(value="2"),
                ]
            ),
        ),
    ],
)
def test_value_rules(members, field, expected):
    assert getattr(unit(**members), field) == expected


def test_document_level_rules():
    loaded = load(
        {
            "source_locale": 5,
            "target_locales": ["de", 5],
            "format_version": 2,
            "target_languages": None,
            "extensions": None,
            "target_locale": 7,
        }
    )
    assert (loaded.source_locale, loaded.target_locale) == ("5", "7")
    assert loaded.target_locales == ("de", "5") and loaded.format_version == "2"
    assert loaded.target_languages == () and loaded.extensions == {}


def test_repeated_unit_id_keeps_first_position_and_last_value():
    text = (
        '{"source_locale":"en","data":{"a":{"source":"1"},"b":{"source":"2"},"a":{"source":"3"}}}'
    )
    loaded = load_pavix_json_bytes(text.encode())
    assert [(k, v.source) for k, v in loaded.data.items()] == [("a", "3"), ("b", "2")]


def test_tag_entry_key_and_id_are_kept_apart_and_unknown_members_ignored():
    tags = unit(
        tags={
            "source_tag_map": {
                "k": {"id": "other", "type": "br.standalone", "position": None, "junk": 1}
            }
        }
    ).tags
    entry = tags.source_tag_map["k"]
    assert (entry.id, entry.type.value, entry.position) == ("other", "br.standalone", 0)


@pytest.mark.parametrize(
    "members, message",
    [
        ({"meta": None}, "Expected JSON object, got NoneType"),
        ({"meta": []}, "Expected JSON object, got list"),
        ({"comments": None}, "Expected JSON list, got NoneType"),
        ({"comments": [1]}, "Expected JSON object, got int"),
        ({"targets": []}, "Expected JSON object, got list"),
        ({"targets": {"de": "x"}}, "Expected JSON object, got str"),
        ({"plural": "one"}, "Expected JSON object, got str"),
        ({"tags": [1]}, "Expected JSON object, got list"),
        ({"tags": {"source_tag_map": [1]}}, "Expected JSON object, got list"),
        ({"tags": {"source_tag_map": {"1": None}}}, "Expected JSON object, got NoneType"),
        ({"tags": {"source_parts": {"a": 1}}}, "Expected JSON list, got dict"),
        ({"tags": {"source_parts": [1]}}, "Expected JSON object, got int"),
        ({"extensions": []}, "Expected JSON object, got list"),
        ({"previous_context": 1}, "Expected JSON object, got int"),
        ({"comments": [{"origin": "x"}]}, "Expected JSON object, got str"),
        (
            {"tags": {"source_tag_map": {"1": {"id": "1", "type": "b.open", "attributes": 1}}}},
            "Expected JSON object, got int",
        ),
        ({"meta": {"usage_count": 4.0}}, "Expected int-compatible value, got float"),
        ({"meta": {"max_length": [1]}}, "Expected int-compatible value, got list"),
        ({"plural": {"variant": "one", "count": {}}}, "Expected int-compatible value, got dict"),
        (
            {"tags": {"source_tag_map": {"1": {"id": "1", "type": "b.open", "order": 1.0}}}},
            "Expected int-compatible value, got float",
        ),
    ],
)
def test_type_errors(members, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        unit(**members)


@pytest.mark.parametrize(
    "document, message",
    [
        ([], "Expected JSON object, got list"),
        ({"data": []}, "Expected JSON object, got list"),
        ({"source_locale": "en", "data": None}, "Expected JSON object, got NoneType"),
        ({"source_locale": "en", "data": {"u": []}}, "Expected JSON object, got list"),
        ({"source_locale": "en", "target_locales": "de"}, "Expected JSON list, got str"),
        ({"source_locale": "en", "target_languages": {}}, "Expected JSON list, got dict"),
        # A broken unit is reported before a broken member that is read later.
        (
            {"source_locale": "en", "target_locales": 1, "data": {"u": {"source": "s", "meta": 1}}},
            "Expected JSON object, got int",
        ),
    ],
)
def test_document_type_errors(document, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        load(document)


@pytest.mark.parametrize(
    "document, key",
    [
        ({}, "source_locale"),
        ({"source_locale": "en", "data": {"u": {}}}, "source"),
        (
            {"source_locale": "en", "data": {"u": {"source": "s", "plural": {"category": "bad"}}}},
            "variant",
        ),
        (
            {
                "source_locale": "en",
                "data": {
                    "u": {"source": "s", "tags": {"source_tag_map": {"1": {"type": "b.open"}}}}
                },
            },
            "id",
        ),
        (
            {
                "source_locale": "en",
                "data": {"u": {"source": "s", "tags": {"target_tag_map": {"1": {"id": "1"}}}}},
            },
            "type",
        ),
    ],
)
def test_key_errors(document, key):
    with pytest.raises(KeyError) as caught:
        load(document)
    assert caught.value.args == (key,)


@pytest.mark.parametrize(
    "members, pattern",
    [
        ({"status": "Translated"}, "'Translated' is not a valid TranslationStatus"),
        ({"status": None}, "'None' is not a valid TranslationStatus"),
        ({"targets": {"de": {"status": "done"}}}, "'done' is not a valid TranslationStatus"),
        ({"plural": {"variant": "x", "category": "several"}}, "'several' is not a valid"),
        ({"tags": {"source_tag_map": {"1": {"id": "1", "type": "br"}}}}, "'br' is not a valid"),
        ({"meta": {"usage_count": "4.0"}}, "invalid literal for int\\(\\) with base 10: '4.0'"),
        ({"meta": {"usage_count": "1e999999"}}, "invalid literal for int"),
    ],
)
def test_value_errors(members, pattern):
    with pytest.raises(ValueError, match=pattern):
        unit(**members)


def test_error_of_the_earliest_member_wins():
    # data is checked before the required source_locale.
    with pytest.raises(TypeError):
        load({"data": 1})
    # A unit member read earlier fails before a later one.
    with pytest.raises(KeyError):
        unit(source=None, tags={"source_tag_map": {"1": {}}}, status="bad")


def test_byte_order_mark_loads_from_bytes_but_not_from_a_path(tmp_path):
    data = "\ufeff".encode() + json.dumps({"source_locale": "en"}).encode()
    assert load_pavix_json_bytes(data).source_locale == "en"
    path = tmp_path / "bom.json"
    path.write_bytes(data)
    with pytest.raises(json.JSONDecodeError):
        load_pavix_json(path)


@pytest.mark.parametrize("data", [bytearray(b"{}"), memoryview(b"{}"), "{}", None])
def test_bytes_loader_takes_bytes_only(data):
    with pytest.raises(TypeError):
        load_pavix_json_bytes(data)


@pytest.mark.parametrize(
    "data, error",
    [
        (b'{"source_locale": "en",}', json.JSONDecodeError),
        (b"", json.JSONDecodeError),
        (b'{"source_locale": "\xff"}', UnicodeDecodeError),
        (b'{"source_locale": "en"} x', json.JSONDecodeError),
    ],
)
def test_undecodable_input(data, error):
    with pytest.raises(error) as caught:
        load_pavix_json_bytes(data)
    if error is json.JSONDecodeError:
        with pytest.raises(error) as expected:
            json.loads(data.decode())
        assert str(caught.value) == str(expected.value)


def test_missing_file_is_the_interpreters_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        load_pavix_json(tmp_path / "absent.json")


def nested(depth):
    return "[" * depth + "1" + "]" * depth


@pytest.mark.parametrize("depth, refused", [(250, False), (252, False), (253, True), (5000, True)])
def test_nesting_deeper_than_the_streaming_limit_is_refused(depth, refused):
    # Four containers (document, data, unit, extensions) hold the value.
    value = nested(depth)
    text = '{"source_locale":"en","data":{"u":{"source":"s","extensions":{"x":' + value + "}}}}"
    if not refused:
        assert load_pavix_json_bytes(text.encode()).data["u"].extensions["x"].startswith("[[")
        return
    with pytest.raises(json.JSONDecodeError, match="JSON nesting exceeds the 256-level safety"):
        load_pavix_json_bytes(text.encode())


def test_brackets_inside_strings_do_not_count_as_nesting():
    text = json.dumps({"source_locale": "en", "data": {"u": {"source": '[{\\"' * 400}}})
    assert load_pavix_json_bytes(text.encode()).data["u"].source == '[{\\"' * 400


def test_huge_integer_keeps_the_interpreters_digit_limit():
    text = '{"source_locale":"en","data":{"u":{"source":"s","meta":{"usage_count":%s}}}}' % (
        "9" * 5000
    )
    with pytest.raises(ValueError, match="limit"):
        load_pavix_json_bytes(text.encode())


@pytest.mark.parametrize(
    "operation, value, expected",
    [
        ("_parse_tag_map", None, {}),
        ("_parse_tag_map", False, {}),
        ("_parse_tag_map", 0, {}),
        ("_parse_tag_map", "", {}),
        ("_parse_tag_map", [], {}),
        ("_parse_parts", {}, []),
        ("_parse_parts", None, []),
        ("_parse_targets", None, {}),
        ("_parse_tags", None, None),
        ("_parse_plural", None, None),
        ("_parse_origin", None, None),
        ("_parse_adjacent_context", None, None),
        ("_parse_target_tags", None, None),
        ("_optional_str", None, None),
        ("_optional_str", 1.5, "1.5"),
        ("_optional_int", False, 0),
        ("_str_dict", None, {}),
        ("_str_tuple", None, ()),
        ("_str_tuple", [True, None], ("True", "None")),
    ],
)
def test_parse_operations_on_any_value(operation, value, expected):
    assert getattr(dump, operation)(value) == expected


@pytest.mark.parametrize(
    "operation, value, message",
    [
        ("_parse_tag_map", "x", "Expected JSON object, got str"),
        ("_parse_tag_map", [1], "Expected JSON object, got list"),
        ("_parse_parts", "x", "Expected JSON list, got str"),
        ("_parse_targets", [], "Expected JSON object, got list"),
        ("_as_object", None, "Expected JSON object, got NoneType"),
        ("_as_list", {}, "Expected JSON list, got dict"),
        ("_parse_data", [], "Expected JSON object, got list"),
    ],
)
def test_parse_operation_checks(operation, value, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        getattr(dump, operation)(value)


def test_int_or_default_and_shared_parse_operations():
    assert dump._int_or_default(None, 7) == 7 and dump._int_or_default("8", 7) == 8
    raw = to_json_value(full_document())
    assert dump._parse_data(raw["data"]["u1"]) == full_document().data["u1"]
    assert dump._parse_base(raw) == full_document()


member_values = st.one_of(
    st.none(),
    st.booleans(),
    st.integers(-(2**70), 2**70),
    st.text(max_size=4),
    st.floats(allow_nan=False),
    st.lists(st.integers(), max_size=2),
    st.dictionaries(st.sampled_from(["a", "b", "ref", "value"]), st.text(max_size=3), max_size=2),
)
unit_members = st.dictionaries(
    st.sampled_from(
        [
            "source",
            "target",
            "targets",
            "plural",
            "tags",
            "meta",
            "status",
            "comments",
            "previous_context",
            "next_context",
            "extensions",
            "other",
        ]
    ),
    member_values | st.sampled_from(["translated", "new"]),
    max_size=6,
)


def outcome(load, text):
    try:
        return load(text)
    except Exception as error:  # noqa: BLE001 - the outcome is compared, whatever it is
        return type(error), str(error)


@settings(max_examples=300)
@given(st.lists(unit_members, max_size=3), st.sampled_from([None, 2]))
def test_direct_building_agrees_with_the_decoder_road(units, indent):
    document = {"source_locale": "en", "data": {f"u{i}": unit for i, unit in enumerate(units)}}
    text = json.dumps(document, indent=indent)

    def by_decoder(text):
        return dump._parse_base(json.loads(text))

    assert outcome(lambda t: load_pavix_json_bytes(t.encode()), text) == outcome(by_decoder, text)


@settings(max_examples=1500)
@given(st.text(alphabet='{}[]",:0123456789-+.eEtrufalsn \\/u\n\x00\u00e9', max_size=30))
def test_direct_building_agrees_with_the_decoder_road_on_any_unit_text(unit_text):
    text = '{"source_locale":"en","data":{"u":' + unit_text + "}}"

    def by_decoder(text):
        return dump._parse_base(json.loads(text))

    assert outcome(lambda t: load_pavix_json_bytes(t.encode()), text) == outcome(by_decoder, text)


# Valid units of every shape the record model allows; the dump of each must come back equal
# through both mappings of the reader.
texts = st.text(max_size=6)
string_maps = st.dictionaries(texts, texts, max_size=2)
generated_meta = st.builds(
    Meta,
    usage_count=st.none() | st.integers(0, 2**62),
    last_used=st.none() | texts,
    max_length=st.none() | st.integers(-3, 2**31),
    extensions=string_maps,
)
generated_plural = st.none() | st.builds(
    Plural,
    variant=st.sampled_from(["one", "other", "few"]),
    count=st.none() | st.integers(0, 9),
    category=st.none() | st.sampled_from(list(PluralCategory)),
    extensions=string_maps,
)
generated_comments = st.lists(
    st.builds(
        Comment,
        context=texts,
        timestamp=st.none() | texts,
        origin=st.none() | st.builds(Origin, system=texts, creator_id=st.none() | texts),
        extensions=string_maps,
    ),
    max_size=2,
)
generated_tags = st.none() | st.builds(
    Tags,
    source_tag_map=st.just({"1": TieData(id="1", type=TieType.B_OPEN, position=0)}),
    source_parts=st.lists(st.just(TextPart(value="a")) | st.just(CodePart(ref="1")), max_size=3),
)
generated_targets = st.dictionaries(
    st.sampled_from(["de", "fr-CA", "pt_BR"]),
    st.builds(
        TargetData,
        text=st.none() | texts,
        status=st.sampled_from(list(TranslationStatus)),
        plural=generated_plural,
        comments=generated_comments,
        extensions=string_maps,
    ),
    max_size=2,
)
generated_units = st.builds(
    Data,
    source=texts,
    target=st.none() | texts,
    targets=generated_targets,
    plural=generated_plural,
    tags=generated_tags,
    meta=generated_meta,
    status=st.sampled_from(list(TranslationStatus)),
    comments=generated_comments,
    previous_context=st.none()
    | st.builds(AdjacentContext, unit_id=st.none() | texts, source=texts),
    extensions=string_maps,
)


@settings(max_examples=200)
@given(st.lists(generated_units, max_size=4), st.sampled_from([None, 2]))
def test_both_mappings_give_back_every_generated_unit(units, indent):
    document = BaseStructure(
        source_locale="en", target_locale=None, data={f"u{i}": unit for i, unit in enumerate(units)}
    )
    text = dump_text(document, indent=indent)
    assert load_pavix_json_bytes(text.encode()) == document
    assert dump._parse_base(json.loads(text)) == document
