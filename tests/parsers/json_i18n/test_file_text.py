"""The bytes of a JSON i18n file as its readers decode them: strict UTF-8 with one leading
byte-order mark dropped and line ends as they stand, the way the interpreter's "utf-8-sig"
text stream reads them. The interpreter's codecs and json module are the oracle: the same
leaves, the same UnicodeDecodeError reason, and a JSONDecodeError over the same chunk of text
at the same position as a text stream read in chunks would give."""

import codecs
import json

import pytest
from json_reference import reference_leaves

import pavix._formats.pavix.dump_stream as reader_module
import pavix.parse
from pavix.parsers.json_i18n.streaming import inspect_locale_roots, iter_string_leaves

# A read of the native reader takes 65536 bytes: texts around that boundary cut a character.
READ_BYTES = 1 << 16
SAMPLES = ["a", "é", "€", "😀", "ß€😀"]


def write_bytes(tmp_path, data, name="f.json"):
    path = tmp_path / name
    path.write_bytes(data)
    return str(path)


@pytest.mark.parametrize("sample", SAMPLES)
@pytest.mark.parametrize("shift", [-3, -2, -1, 0, 1, 2])
def test_characters_cut_by_a_read_are_whole(tmp_path, sample, shift):
    # The padding puts the sample's bytes across the end of the first read.
    head = '{"pad": "'
    padding = "x" * (READ_BYTES - len(head.encode()) + shift)
    text = head + padding + '",\r\n"k": "' + sample * 40 + '",\r\n"' + sample + '": "v"}'
    path = write_bytes(tmp_path, text.encode())
    assert list(iter_string_leaves(path)) == reference_leaves(text)


@pytest.mark.parametrize("chunk", [1, 2, 3, 7])
def test_any_chunk_size_reads_the_same_leaves(tmp_path, monkeypatch, chunk):
    monkeypatch.setattr(reader_module, "_READ_CHUNK_CHARS", chunk)
    text = json.dumps({"😀a": {"b\r\n": "é€😀", "n": 1}, "c": ["x"], "d": "\\"}, ensure_ascii=False)
    path = write_bytes(tmp_path, codecs.BOM_UTF8 + text.encode())
    assert list(iter_string_leaves(path)) == reference_leaves(text)


@pytest.mark.parametrize(
    "data",
    [
        codecs.BOM_UTF8 + b'{"k": "v"}',
        codecs.BOM_UTF8 + codecs.BOM_UTF8 + b'{"k": "v"}',  # only one mark is dropped
        b'{"k": "\xef\xbb\xbf"}',  # a mark inside a value is a character
        codecs.BOM_UTF8,
        b"",
    ],
    ids=["mark", "two marks", "mark inside", "mark alone", "empty"],
)
def test_the_leading_mark_as_utf_8_sig_reads_it(tmp_path, data):
    path = write_bytes(tmp_path, data)
    text = data.decode("utf-8-sig")
    try:
        expected = reference_leaves(text)
    except json.JSONDecodeError:
        with pytest.raises((TypeError, ValueError)):
            list(iter_string_leaves(path))
        return
    assert list(iter_string_leaves(path)) == expected


BAD_BYTES = {
    "invalid start byte": b"\xff",
    "stray continuation": b"\x80",
    "overlong": b"\xc0\xaf",
    "encoded surrogate": b"\xed\xa0\x80",
    "above U+10FFFF": b"\xf4\x90\x80\x80",
    "cut before a quote": b"\xe2\x82",
}


@pytest.mark.parametrize("bad", list(BAD_BYTES))
@pytest.mark.parametrize("where", ["first read", "second read"])
def test_bytes_that_are_not_utf8_fail_as_the_codec_says(tmp_path, bad, where):
    padding = b" " * (READ_BYTES + 10 if where == "second read" else 0)
    data = b'{"a": "ok",' + padding + b' "b": "' + BAD_BYTES[bad] + b'"}'
    with pytest.raises(UnicodeDecodeError) as expected:
        data.decode("utf-8")
    path = write_bytes(tmp_path, data)
    leaves = iter_string_leaves(path)
    assert next(leaves) == (("a",), "ok")  # what comes before the bytes is read
    with pytest.raises(UnicodeDecodeError) as raised:
        next(leaves)
    assert raised.value.reason == expected.value.reason
    with pytest.raises(UnicodeDecodeError):
        pavix.parse.json_i18n(path, progress=False)


def test_a_file_cut_inside_a_character_fails(tmp_path):
    path = write_bytes(tmp_path, b'{"a": "ok"}\xe2\x82')
    with pytest.raises(UnicodeDecodeError, match="unexpected end of data"):
        list(iter_string_leaves(path))


def chunk_holding(path, offset, chunk):
    """The chunk of a text stream read `chunk` characters at a time that holds character
    `offset`, and where that chunk starts."""
    with open(path, encoding="utf-8-sig", newline="") as stream:
        start = 0
        while True:
            text = stream.read(chunk)
            if offset < start + len(text) or not text:
                return text, start
            start += len(text)


@pytest.mark.parametrize("chunk", [5, 65536])
@pytest.mark.parametrize(
    "text",
    [
        '{"é": "😀", "b": "c" "d": "e"}',
        '{"a": "\\q"}',
        '{"x": {"y": "z"}} trailing',
        '{"x": {"y": "z"',
    ],
    ids=["separator", "escape", "extra data", "cut short"],
)
def test_a_decoding_error_carries_the_chunk_a_text_stream_reads(tmp_path, monkeypatch, chunk, text):
    monkeypatch.setattr(reader_module, "_READ_CHUNK_CHARS", chunk)
    path = write_bytes(tmp_path, codecs.BOM_UTF8 + ("\n" * 3 + text).encode())
    with pytest.raises(json.JSONDecodeError) as raised:
        list(iter_string_leaves(path))
    message = str(raised.value)
    if " at character offset " not in message:
        return  # the interpreter's own decoder judged a string literal
    offset = int(message.split(" at character offset ")[1].split(":")[0])
    expected_doc, start = chunk_holding(path, offset, chunk)
    if not expected_doc:  # the input had ended: the stream's last read was empty
        assert (raised.value.doc, raised.value.pos) == ("", 0)
        return
    assert raised.value.doc == expected_doc
    assert raised.value.pos == offset - start


def test_a_missing_file_and_a_directory_are_named(tmp_path):
    missing = str(tmp_path / "missing.json")
    with pytest.raises(FileNotFoundError) as raised:
        inspect_locale_roots(missing)
    assert raised.value.filename == missing and "No such file or directory" in str(raised.value)
    with pytest.raises(IsADirectoryError) as raised:
        list(iter_string_leaves(str(tmp_path)))
    assert raised.value.filename == str(tmp_path)


# Malformed texts whose faults follow names and values of X, and where the fault itself may
# be an X: written with X one character of one to four bytes, each fails at the same
# character offset, and a message that names the character it met names it whole.
WIDE = ["a", "é", "€", "😀"]
FAULTS = [
    '{"X": "XX", "b": "c" "d": "e"}',
    '{"XX": "X", "b" X: 1}',
    '{"X": [1, X]}',
    '{"X": "X"} X',
    '{"X": tru}',
]


@pytest.mark.parametrize("fault", FAULTS)
def test_a_fault_after_wide_characters_is_placed_by_characters(tmp_path, fault):
    placed = set()
    for wide in WIDE:
        text = fault.replace("X", wide)
        path = write_bytes(tmp_path, text.encode(), f"{len(wide.encode())}.json")
        with pytest.raises(json.JSONDecodeError) as raised:
            list(iter_string_leaves(path))
        message = str(raised.value)
        offset = int(message.split(" at character offset ")[1].split(":")[0])
        assert (raised.value.doc, raised.value.pos) == (text, offset)
        if " got " in message or "character '" in message:
            assert f"'{wide}'" in message
        placed.add(offset)
    assert len(placed) == 1
