import json
import os

import pytest
from dump_documents import dump_text, to_json_value

from pavix._formats.pavix import dump_stream
from pavix._formats.pavix.dump_stream import stream_pavix_json
from pavix.data.structure import Data, StreamingStructure
from pavix.io import load_pavix_json


def write(tmp_path, text, name="dump.json", prefix=b""):
    path = tmp_path / name
    path.write_bytes(prefix + text.encode())
    return path


def open_descriptors(path):
    fd_dir = "/proc/self/fd"
    count = 0
    for fd in os.listdir(fd_dir):
        try:
            count += os.readlink(os.path.join(fd_dir, fd)) == str(path)
        except OSError:
            pass
    return count


@pytest.mark.parametrize("chunk_size", [65536, 3])
@pytest.mark.parametrize("indent", [None, 2])
def test_streams_the_same_document_as_the_whole_file_reader(
    tmp_path, monkeypatch, document, chunk_size, indent
):
    monkeypatch.setattr(dump_stream, "_READ_CHUNK_CHARS", chunk_size)
    path = write(tmp_path, dump_text(document, indent=indent))
    whole = load_pavix_json(path)
    streamed = stream_pavix_json(path)
    assert isinstance(streamed, StreamingStructure)
    for field in (
        "source_locale",
        "target_locale",
        "target_locales",
        "format_version",
        "export_origin",
        "export_timestamp",
        "source_language",
        "target_language",
        "target_languages",
        "extensions",
    ):
        assert getattr(streamed, field) == getattr(whole, field)
    assert list(streamed.items) == list(whole.data.items())
    assert list(streamed.items) == []  # single use


def test_document_without_data_never_opens_the_file_again(tmp_path):
    path = write(tmp_path, '{"source_locale": "en", "extensions": {"a": 1}}')
    streamed = stream_pavix_json(str(path))
    assert streamed.extensions == {"a": "1"}
    path.unlink()
    assert list(streamed.items) == []


@pytest.mark.parametrize(
    "text, expected",
    [
        ('{"source_locale":"en","data":{"a":{"source":"1"}},"data":{}}', []),
        ('{"source_locale":"en","data":[1],"data":{"a":{"source":"1"}}}', [("a", "1")]),
        (
            '{"source_locale":"en","data":{"a":{"source":"1"},"a":{"source":"2"}}}',
            [("a", "1"), ("a", "2")],
        ),
        ('{"d\\u0061ta":{"a":{"source":"1"}},"source_locale":"en","x":[{"y":null}]}', [("a", "1")]),
        ('{"source_locale":"en","data":{}}', []),
    ],
)
def test_selected_data_member(tmp_path, text, expected):
    items = stream_pavix_json(write(tmp_path, text)).items
    assert [(unit_id, data.source) for unit_id, data in items] == expected


@pytest.mark.parametrize(
    "text, error, message",
    [
        ("", json.JSONDecodeError, "Unexpected end of JSON input at character offset 0"),
        ("  ", json.JSONDecodeError, "Unexpected end of JSON input at character offset 2"),
        ("[]", json.JSONDecodeError, "Expected '{', got '[' at character offset 1"),
        (
            '{"source_locale":"en" "x":1}',
            json.JSONDecodeError,
            "Expected ',' or '}' in top-level JSON object at character offset 23",
        ),
        (
            '{"source_locale":"en"} {}',
            json.JSONDecodeError,
            "Extra data after the top-level JSON object at character offset 23",
        ),
        (
            '{"source_locale":"en","data":{"a":{"source":Nan}}}',
            json.JSONDecodeError,
            "Invalid JSON literal; expected 'NaN' at character offset 47",
        ),
        (
            '{"source_locale":"en","data":{"a":{"source":-Infinite}}}',
            json.JSONDecodeError,
            "Invalid JSON literal; expected 'Infinity' at character offset 53",
        ),
        (
            '{"source_locale":"en","other":[1,]}',
            json.JSONDecodeError,
            "Unexpected JSON character ']' at character offset 33",
        ),
        ("{}", KeyError, "'source_locale'"),
        (
            '{"source_locale":"en","data":{"a":{"source":"1"}},"data":null}',
            TypeError,
            "Expected JSON object, got NoneType",
        ),
        ('{"source_locale":"en","data":"x"}', TypeError, "Expected JSON object, got str"),
        ('{"source_locale":"en","target_locales":"de"}', TypeError, "Expected JSON list, got str"),
    ],
)
def test_first_pass_failures(tmp_path, text, error, message):
    path = write(tmp_path, text)
    with pytest.raises(error) as caught:
        stream_pavix_json(path)
    shown = (
        caught.value.msg if isinstance(caught.value, json.JSONDecodeError) else str(caught.value)
    )
    assert shown == message
    assert open_descriptors(path) == 0


@pytest.mark.parametrize(
    "text, delivered, error, message",
    [
        (
            '{"source_locale":"en","data":{"a":{"source":"1"},"b":{"source":"2"},"c":[]}}',
            ["a", "b"],
            TypeError,
            "Expected JSON object, got list",
        ),
        ('{"source_locale":"en","data":{"a":{"source":"1"},"b":{}}}', ["a"], KeyError, "'source'"),
        (
            '{"source_locale":"en","data":{"a":{"source":"1","status":"x"}}}',
            [],
            ValueError,
            "'x' is not a valid TranslationStatus",
        ),
    ],
)
def test_unit_failures_arrive_in_place_of_the_next_unit(tmp_path, text, delivered, error, message):
    path = write(tmp_path, text)
    items = stream_pavix_json(path).items
    seen = []
    with pytest.raises(error) as caught:
        for unit_id, _data in items:
            seen.append(unit_id)
    assert seen == delivered and str(caught.value) == message
    assert open_descriptors(path) == 0
    assert list(items) == []


def test_bad_separator_in_data_object_is_found_by_the_second_pass(tmp_path):
    # The first pass reads the same text, so only a change between the passes shows it.
    path = write(tmp_path, '{"source_locale":"en","data":{"a":{"source":"1"},"b":{"source":"2"}}}')
    items = stream_pavix_json(path).items
    path.write_text('{"source_locale":"en","data":{"a":{"source":"1"} "b":{"source":"2"}}}')
    assert next(items)[0] == "a"
    with pytest.raises(json.JSONDecodeError) as caught:
        next(items)
    offset = path.read_text().index(' "b"') + 2  # just after the wrong character
    assert (
        caught.value.msg == f"Expected ',' or '}}' in JSON data object at character offset {offset}"
    )


def test_byte_order_mark_is_dropped_and_offsets_start_after_it(tmp_path):
    path = write(
        tmp_path, '{"source_locale":"en","data":{"a":{"source":"1"}}}', prefix=b"\xef\xbb\xbf"
    )
    assert [u for u, _ in stream_pavix_json(path).items] == ["a"]
    path = write(tmp_path, "[]", name="b.json", prefix=b"\xef\xbb\xbf")
    with pytest.raises(json.JSONDecodeError) as caught:
        stream_pavix_json(path)
    assert caught.value.msg.endswith("offset 1")


def test_invalid_utf8_and_missing_file(tmp_path):
    with pytest.raises(UnicodeDecodeError):
        stream_pavix_json(write(tmp_path, "", prefix=b'{"source_locale":"\xff"}'))
    with pytest.raises(FileNotFoundError):
        stream_pavix_json(tmp_path / "absent.json")


def test_closing_the_items_closes_the_second_file(tmp_path):
    path = write(tmp_path, '{"source_locale":"en","data":{"a":{"source":"1"},"b":{"source":"2"}}}')
    items = stream_pavix_json(path).items
    assert open_descriptors(path) == 0
    assert next(items)[0] == "a"
    assert open_descriptors(path) == 1
    items.close()
    assert open_descriptors(path) == 0
    assert list(items) == []


def test_units_come_before_the_members_that_follow_data(tmp_path):
    text = '{"data":{"a":{"source":"1"}},"source_locale":"en","tail":[1,2]}'
    path = write(tmp_path, text)
    streamed = stream_pavix_json(path)
    items = iter(streamed.items)
    assert next(items) == ("a", Data(source="1"))
    with pytest.raises(StopIteration):
        next(items)
    assert open_descriptors(path) == 0


def test_units_of_a_data_object_from_a_reader(tmp_path):
    import io

    reader = dump_stream._JsonStreamReader(io.StringIO('{"x":{"source":"s"}} trailing'))
    assert list(dump_stream._iter_data_object(reader)) == [("x", Data(source="s"))]
    assert reader.read_raw_value() == "trailing"


def test_every_unit_of_a_large_generated_dump(tmp_path, monkeypatch):
    monkeypatch.setattr(dump_stream, "_READ_CHUNK_CHARS", 7)
    document = {
        "source_locale": "en",
        "data": {
            f"id{i}": to_json_value(
                Data(source=f"s{i} \u00e9\U0001f600", target=None if i % 2 else "t")
            )
            for i in range(600)
        },
    }
    path = write(tmp_path, json.dumps(document, ensure_ascii=False))
    assert list(stream_pavix_json(path).items) == list(load_pavix_json(path).data.items())
