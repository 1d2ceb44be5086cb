import io
import json

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from pavix._formats.pavix import dump_stream
from pavix._formats.pavix.dump_stream import _JsonStreamReader

CHUNK_SIZES = [65536, 3, 1]


@pytest.fixture(params=CHUNK_SIZES, ids=lambda size: f"chunk{size}")
def chunk(request, monkeypatch):
    monkeypatch.setattr(dump_stream, "_READ_CHUNK_CHARS", request.param)
    return request.param


def reader(text):
    return _JsonStreamReader(io.StringIO(text, newline=""))


def failure(action, text):
    r = reader(text)
    with pytest.raises(json.JSONDecodeError) as caught:
        action(r)
    error = caught.value
    # The error's document is the current chunk and its position lies in that chunk.
    assert error.doc == r._buffer and error.pos == r._position
    assert r._buffer_start + r._position == int(error.msg.rsplit(" ", 1)[1])
    return error.msg


def skip(r):
    r.skip_value()
    r.ensure_finished()


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "Expected a JSON value at character offset 0"),
        ("  ", "Expected a JSON value at character offset 2"),
        ("[1,]", "Unexpected JSON character ']' at character offset 3"),
        ('{"a":1,}', "Expected a JSON string at character offset 8"),
        ("012", "Leading zero in JSON number at character offset 1"),
        ("1.", "Expected digit after JSON decimal point at character offset 2"),
        ("1e+", "Expected digit in JSON exponent at character offset 3"),
        ("-", "Invalid JSON number at character offset 1"),
        ("-x", "Invalid JSON number at character offset 1"),
        ("truex", "Invalid character after JSON value at character offset 4"),
        ("tru", "Unexpected end of JSON input at character offset 3"),
        ("trux", "Invalid JSON literal; expected 'true' at character offset 4"),
        ("nul", "Unexpected end of JSON input at character offset 3"),
        ('"ab', "Unterminated JSON string at character offset 3"),
        ('"a\x01"', "Unescaped control character in JSON string at character offset 3"),
        ('"\\x"', "Invalid JSON escape at character offset 3"),
        ('"\\u12g4"', "Invalid JSON unicode escape at character offset 6"),
        ('{"a" 1}', "Expected ':', got '1' at character offset 6"),
        ('{"a":1 "b"}', "Expected ',' or '}' in JSON object at character offset 8"),
        ("[1 2]", "Expected ',' or ']' in JSON array at character offset 4"),
        ("{1:2}", "Expected a JSON string at character offset 2"),
        ("Nan", "Invalid JSON literal; expected 'NaN' at character offset 3"),
        ("-Inf", "Unexpected end of JSON input at character offset 4"),
        ("'a'", 'Unexpected JSON character "\'" at character offset 0'),
        ("[1] [2]", "Extra data after the top-level JSON object at character offset 4"),
        ("\u00e9", "Unexpected JSON character '\u00e9' at character offset 0"),
        ("1\u00a0", "Invalid character after JSON value at character offset 1"),
    ],
)
def test_skip_value_failures_at_absolute_offsets(chunk, text, message):
    assert failure(skip, text) == message


@pytest.mark.parametrize(
    "text",
    [
        '{"a": [1, -2.5e+3, true, false, null, {"b": "\\u00e9\\n\\"x\\""}], "c": {}}',
        ' \t\r\n"plain \U0001f600 text"',
        "[[], {}, [[]], 0, -0, 0.0e-0, 1E5]",
        '"\\\\"',
    ],
)
def test_valid_values_skip_capture_and_decode_alike(chunk, text):
    skip(reader(text))
    assert reader(text).read_raw_value() == text.strip()
    assert reader(text).read_value() == json.loads(text)


def test_reader_walks_an_object_the_way_callers_do(chunk):
    r = reader(' { "k\\u00e9y" : [1, 2] , "n" : {"a": 1}, "s": "x"} ')
    r.expect("{")
    r.skip_whitespace()
    assert r.peek() == '"'
    assert r.read_member_name() == "k\u00e9y"
    r.expect(":")
    assert r.read_raw_value() == "[1, 2]"
    r.skip_whitespace()
    assert r.take() == ","
    assert r.read_member_name() == "n"
    r.expect(":")
    r.skip_value()
    r.skip_whitespace()
    assert r.take() == ","
    assert r.read_member_name() == "s"
    r.expect(":")
    assert r.read_value() == "x"
    r.skip_whitespace()
    assert r.take() == "}"
    r.ensure_finished()
    assert r.peek() is None and r._at_eof


def test_chunk_size_is_read_when_used(monkeypatch):
    r = reader('["abcdef"]')
    r.peek()
    assert r._buffer == '["abcdef"]'
    monkeypatch.setattr(dump_stream, "_READ_CHUNK_CHARS", 3)
    r = reader('["abcdef"]')
    r.peek()
    assert (r._buffer, r._buffer_start) == ('["a', 0)
    r.skip_value()
    assert (r._buffer, r._buffer_start, r._position) == ("]", 9, 1)


def test_empty_stream():
    r = reader("")
    assert r.peek() is None
    r.ensure_finished()
    with pytest.raises(json.JSONDecodeError, match="^Unexpected end of JSON input at character"):
        r.take()


def test_raw_value_cases(chunk):
    assert reader(",").read_raw_value() == ""
    assert reader("tru,").read_raw_value() == "tru"
    assert reader('"a\x01b"').read_raw_value() == '"a\x01b"'
    assert reader("12 ").read_raw_value() == "12"
    with pytest.raises(json.JSONDecodeError) as caught:
        reader(",").read_value()
    assert caught.value.pos == 0 and caught.value.doc == ""
    with pytest.raises(json.JSONDecodeError, match="Invalid control character"):
        reader('"a\x01b"').read_value()
    assert failure(lambda r: r.read_raw_value(), "[1, 2") == (
        "Unterminated JSON value at character offset 5"
    )
    assert failure(lambda r: r.read_raw_value(), "[1}") == (
        "Mismatched JSON delimiter at character offset 3"
    )
    assert failure(lambda r: r.read_raw_value(), '"ab\\') == (
        "Unterminated JSON string at character offset 4"
    )


def test_decoder_settings_on_the_value_path():
    assert reader('{"a": 1, "a": 2}').read_value() == {"a": 2}
    value = reader("[NaN, Infinity, -Infinity]").read_value()
    assert [str(v) for v in value] == ["nan", "inf", "-inf"]
    assert reader(str(10**100)).read_value() == 10**100
    assert reader('"\\ud800"').read_member_name() == "\ud800"


def test_member_name_must_be_a_string(chunk):
    assert failure(lambda r: r.read_member_name(), " 1") == (
        "Expected a JSON object member name at character offset 1"
    )
    assert failure(lambda r: r.read_member_name(), "") == (
        "Expected a JSON object member name at character offset 0"
    )


def test_expect_reports_the_character_after_the_wrong_one(chunk):
    assert failure(lambda r: r.expect(":"), "  ,") == "Expected ':', got ',' at character offset 3"


def nested(depth, inner="1"):
    return "[" * depth + inner + "]" * depth


@pytest.mark.parametrize(
    "text, skip_passes, capture_passes",
    [
        (nested(256), True, True),
        (nested(257), False, False),
        (nested(256, "[]"), True, False),
    ],
)
def test_depth_limit_of_skipping_and_capturing(chunk, text, skip_passes, capture_passes):
    for action, passes in ((skip, skip_passes), (lambda r: r.read_value(), capture_passes)):
        if passes:
            action(reader(text))
        else:
            message = failure(action, text)
            assert message.startswith("JSON nesting exceeds the 256-level safety limit")


def test_depth_limit_is_read_when_used(monkeypatch):
    monkeypatch.setattr(dump_stream, "_MAX_JSON_DEPTH", 2)
    reader(nested(2)).read_value()
    assert failure(skip, nested(3)) == (
        "JSON nesting exceeds the 2-level safety limit at character offset 3"
    )
    r = reader('{"a": [[1]]}')
    r.expect("{")
    r.read_member_name()
    r.expect(":")
    with pytest.raises(json.JSONDecodeError, match="nesting"):
        r.skip_value(1)


@pytest.mark.parametrize("chunk_size", [65536, 3])
def test_capture_limit_counts_utf8_bytes(monkeypatch, chunk_size):
    monkeypatch.setattr(dump_stream, "_READ_CHUNK_CHARS", chunk_size)
    monkeypatch.setattr(dump_stream, "_MAX_CAPTURE_BYTES", 10)
    assert reader('"\u00e9\u00e9\u00e9ab"').read_value() == "\u00e9\u00e9\u00e9ab"  # 10 bytes
    message = failure(lambda r: r.read_value(), '"\u00e9\u00e9\u00e9abc"')
    assert message.startswith("JSON value exceeds the 10-byte safety limit at character offset")
    assert reader("[1,2,3,45]").read_raw_value() == "[1,2,3,45]"
    assert failure(lambda r: r.read_raw_value(), "[1,2,3,456]").startswith("JSON value exceeds")


def test_full_size_capture_limit():
    assert dump_stream._MAX_CAPTURE_BYTES == 67108864
    body = "x" * (67108864 - 2)
    assert len(reader(f'"{body}"').read_raw_value()) == 67108864
    with pytest.raises(json.JSONDecodeError, match="67108864-byte safety limit"):
        reader(f'"{body}x"').read_raw_value()


def test_escape_split_across_chunks_reads_as_in_one_chunk(monkeypatch):
    text = '"' + "a" * 65534 + '\\"b"'
    for size in (65536, 65535, 3):
        monkeypatch.setattr(dump_stream, "_READ_CHUNK_CHARS", size)
        assert reader(text).read_value() == json.loads(text)
        assert reader(text).read_raw_value() == text
        skip(reader(text))


def test_stream_must_give_text():
    with pytest.raises(TypeError):
        _JsonStreamReader(io.BytesIO(b"{}")).peek()


def test_fail_raises_at_the_current_offset():
    r = reader("  {")
    r.skip_whitespace()
    with pytest.raises(json.JSONDecodeError) as caught:
        r.fail("custom")
    assert caught.value.msg == "custom at character offset 2"


json_values = st.recursive(
    st.none()
    | st.booleans()
    | st.integers()
    | st.floats(allow_nan=False, allow_infinity=False)
    | st.text(),
    lambda children: (
        st.lists(children, max_size=4) | st.dictionaries(st.text(max_size=5), children, max_size=4)
    ),
    max_leaves=20,
)


@settings(max_examples=150)
@given(json_values, st.sampled_from([None, 0, 2]), st.sampled_from([1, 2, 3, 7, 65536]))
def test_agrees_with_the_json_module(value, indent, chunk_size):
    text = json.dumps(value, indent=indent, ensure_ascii=indent == 2)
    original = dump_stream._READ_CHUNK_CHARS
    dump_stream._READ_CHUNK_CHARS = chunk_size
    try:
        assert reader(text).read_value() == json.loads(text)
        assert reader(" " + text + " ").read_raw_value() == text
        skip(reader(text))
    finally:
        dump_stream._READ_CHUNK_CHARS = original


JSONISH = st.text(alphabet='{}[]",:0123456789-+.eEtrufalsn \\/u\n\t\x00\x0cA\u00e9', max_size=24)


def accepted_by(action, text):
    try:
        action(text)
    except json.JSONDecodeError:
        return False
    return True


@settings(max_examples=1500)
@given(JSONISH)
def test_skipping_accepts_exactly_what_the_json_module_accepts(text):
    def by_reader(text):
        r = reader(text)
        r.skip_value()
        r.ensure_finished()

    accepted = accepted_by(by_reader, text)
    assert accepted == accepted_by(json.loads, text)
    if accepted:
        assert reader(text).read_raw_value() == text.strip(" \n\t")
