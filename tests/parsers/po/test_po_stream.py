"""The PO entry tokenizer: records, escapes, line handling, limits and located failures."""

from __future__ import annotations

import gc
import pathlib

import pytest

from pavix.parsers.po import stream
from pavix.parsers.po.stream import PoEntryRecord, iter_po_entries, metadata_from_header


def entries(path) -> list[PoEntryRecord]:
    return list(iter_po_entries(path))


def only(path) -> PoEntryRecord:
    (entry,) = entries(path)
    return entry


RECORD_CASES = {
    "plain": ('msgid "a"\nmsgstr "b"\n', {"msgid": "a", "msgstr": "b", "msgctxt": None}),
    "continuations": (
        'msgid ""\n"one "\n"two"\nmsgstr "x"\n"y"\n',
        {"msgid": "one two", "msgstr": "xy"},
    ),
    "empty context is not none": ('msgctxt ""\nmsgid "a"\nmsgstr ""\n', {"msgctxt": ""}),
    "second msgid replaces": (
        'msgid "a"\nmsgid "b"\n"c"\nmsgstr ""\n',
        {"msgid": "bc"},
    ),
    "plural keys in first-seen order": (
        'msgid "a"\nmsgid_plural "as"\nmsgstr[1] "y"\nmsgstr[0] "x"\n"!"\n',
        {"msgid_plural": "as", "msgstr_plural": {1: "y", 0: "x!"}},
    ),
    "plural index of any script, leading zeros and 32 bits": (
        'msgid "a"\nmsgstr[\u0663] "x"\nmsgstr[0004294967295] "y"\n',
        {"msgstr_plural": {3: "x", 4294967295: "y"}},
    ),
    "plural with tab after bracket": ('msgid "a"\nmsgstr[2]\t"x"\n', {"msgstr_plural": {2: "x"}}),
    "comments and flags": (
        "# tr one\n#\n#. ex one\n#.  ex two \n#, fuzzy, c-format\n#, , fuzzy\n"
        '#| msgid "old"\nmsgid "a"\nmsgstr ""\n',
        {
            "tcomment_lines": ["tr one", ""],
            "tcomment": "tr one\n",
            "comment_lines": ["ex one", "ex two"],
            "comment": "ex one\nex two",
            "flags": ["fuzzy", "c-format", "fuzzy"],
            "previous": ['msgid "old"'],
        },
    ),
    "references": (
        '#: a.c:12 b.c c:\\x\\y.c:7 d.c: e.c:x2 f.c:\u00b2\nmsgid "a"\nmsgstr ""\n',
        {
            "occurrences": [
                ("a.c", "12"),
                ("b.c", ""),
                ("c:\\x\\y.c", "7"),
                ("d.c:", ""),
                ("e.c:x2", ""),
                ("f.c", "\u00b2"),
            ]
        },
    ),
    "obsolete with previous values": (
        '#~| msgid "old"\n#~ msgid "a"\n#~ msgstr "b"\n#~\n',
        {"obsolete": 1, "msgid": "a", "msgstr": "b", "previous": ['msgid "old"']},
    ),
    "obsolete marks, spaced bar": ('#~ | msgctxt "x"\nmsgid "a"\nmsgstr ""\n', {"obsolete": 1}),
    "lone carriage return trimmed from the value": (
        'msgid "a"\r\nmsgstr "b"\r\r\n',
        {"msgstr": "b"},
    ),
    "keyword after a byte-order mark": ('\ufeffmsgid "a"\nmsgstr "b"\n', {"msgid": "a"}),
    "last line without terminator": ('msgid "a"\nmsgstr "b"', {"msgstr": "b"}),
}


@pytest.mark.parametrize("text, expected", RECORD_CASES.values(), ids=RECORD_CASES.keys())
def test_record_fields(catalogue, text, expected):
    entry = only(catalogue(text))
    for name, value in expected.items():
        assert getattr(entry, name) == value, name
        if isinstance(value, dict):
            assert list(getattr(entry, name)) == list(value), "key order"


def test_record_is_slotted_and_keyword_built():
    entry = PoEntryRecord(msgid="a")
    assert (entry.obsolete, entry.msgctxt, entry.msgstr_plural, entry.flags) == (0, None, {}, [])
    assert PoEntryRecord().flags is not PoEntryRecord().flags
    with pytest.raises(AttributeError):
        entry.unknown = 1  # type: ignore[attr-defined]
    assert stream.__all__ == ["PoEntryRecord", "iter_po_entries", "metadata_from_header"]


ENTRY_SPLIT_CASES = {
    "empty file": ("", []),
    "blank lines only": ("\n \n\t\r\n", []),
    "comment blocks only": ("# a\n\n#. b\n", []),
    "comments cut off by a blank line are lost": (
        '# lost\n\nmsgid "a"\nmsgstr ""\n',
        [("a", [])],
    ),
    "white-space line ends an entry": (
        'msgid "a"\nmsgstr ""\n \t\r\n# t\nmsgid "b"\nmsgstr ""\n',
        [("a", []), ("b", ["t"])],
    ),
    "a msgid after a translation starts the next": (
        'msgid "a"\nmsgstr ""\nmsgid "b"\nmsgstr ""\n',
        [("a", []), ("b", [])],
    ),
    "a comment after a translation starts the next": (
        'msgid "a"\nmsgstr ""\n# note\nmsgctxt "c"\nmsgid "b"\nmsgstr ""\n',
        [("a", []), ("b", ["note"])],
    ),
}


@pytest.mark.parametrize("text, expected", ENTRY_SPLIT_CASES.values(), ids=ENTRY_SPLIT_CASES.keys())
def test_entries_split_at_blank_lines(catalogue, text, expected):
    assert [(e.msgid, e.tcomment_lines) for e in entries(catalogue(text))] == expected


ESCAPE_CASES = {
    "single letters": (r"\a\b\f\n\r\t\v\\\"", '\a\b\f\n\r\t\v\\"'),
    "octal and hex give A": (r"\101\x41", "AA"),
    "octal escapes are bytes": (r"\303\251", "\u00e9"),
    "octal above 255 is a code point": (r"\777", "\u01ff"),
    "hex takes every digit": (r"\x4142", "\u4142"),
    "hex below 256 is a code point": (r"\xe9", "\u00e9"),
    "other letters stand for themselves": (r"\q\X41\'\?", "qX41'?"),
    "quote inside the body": ('a"b', 'a"b'),
    "backslash before a non-ASCII character": ("\\\u00e9", "\u00e9"),
}


@pytest.mark.parametrize("body, text", ESCAPE_CASES.values(), ids=ESCAPE_CASES.keys())
def test_escapes(catalogue, body, text):
    assert only(catalogue(f'msgid "{body}"\nmsgstr ""\n')).msgid == text


FAILURE_CASES = {
    "indented keyword": ('msgid "a"\n  msgstr ""\n', 2, "Unsupported PO syntax: '  msgstr \"\"'"),
    "keyword and tab": ('msgid\t"a"\n', 1, "Unsupported PO syntax: 'msgid\\t\"a\"'"),
    "byte-order mark on a later line": (
        '# c\n\ufeffmsgid "a"\n',
        2,
        "Unsupported PO syntax: '\\ufeffmsgid \"a\"'",
    ),
    "plural without white space": ('msgid "a"\nmsgstr[0]"x"\n', 2, "Unsupported PO syntax"),
    "plural with a letter index": ('msgid "a"\nmsgstr[n] "x"\n', 2, "Unsupported PO syntax"),
    "obsolete remainder": ("#~ bogus\n", 1, "Unsupported PO syntax: 'bogus'"),
    "continuation first": ('# c\n"a"\n', 2, "PO continuation appears before a field"),
    "unquoted value": ("msgid a\n", 1, "Invalid PO string literal: 'a'"),
    "text after the literal": ('msgid "a" x\n', 1, "Invalid PO string literal: '\"a\" x'"),
    "one quote only": ('msgid "\n', 1, "Invalid PO string literal: '\"'"),
    "escape prefix": ('msgid "a\\"\n', 1, "PO string ends with an escape prefix"),
    "hex without digits": ('msgid "\\xg"\n', 1, "PO hexadecimal escape has no digits"),
    "hex surrogate": (
        'msgid ""\n"\\xD800"\n',
        2,
        "PO escape does not encode a Unicode scalar value: U+D800",
    ),
    "hex past the last code point": (
        'msgid "\\x110000"\n',
        1,
        "PO escape does not encode a Unicode scalar value: U+110000",
    ),
    "octal bytes that are no UTF-8": (
        'msgid "a"\nmsgstr "\\303"\n',
        2,
        "PO string literal is not valid UTF-8 after unescaping",
    ),
}


@pytest.mark.parametrize("text, line, message", FAILURE_CASES.values(), ids=FAILURE_CASES.keys())
def test_failures_name_path_and_line(catalogue, text, line, message):
    path = catalogue(text)
    with pytest.raises(ValueError) as raised:
        entries(path)
    assert str(raised.value).startswith(f"{path}:{line}: {message}")


def test_invalid_utf8_names_the_line(catalogue):
    path = catalogue(b'msgid "a"\nmsgstr "\xff"\n')
    with pytest.raises(ValueError, match=r":2: PO input is not valid UTF-8: invalid utf-8"):
        entries(path)


def test_records_before_a_failure_stay_valid(catalogue):
    iterator = iter_po_entries(catalogue('msgid "a"\nmsgstr ""\n\nmsgid "b"\nbad\n\nmsgid "c"\n'))
    assert next(iterator).msgid == "a"
    with pytest.raises(ValueError, match="Unsupported"):
        next(iterator)
    assert list(iterator) == []


def test_nothing_happens_before_the_first_request(tmp_path):
    missing = tmp_path / "missing.po"
    iterator = iter_po_entries(missing)
    missing.write_text('msgid "late"\nmsgstr ""\n')
    assert [e.msgid for e in iterator] == ["late"]
    gone = iter_po_entries(tmp_path / "gone.po")
    with pytest.raises(FileNotFoundError) as raised:
        next(gone)
    assert raised.value.filename == str(tmp_path / "gone.po")


def test_path_like_and_bad_path(catalogue):
    path = catalogue('msgid "a"\nmsgstr ""\n')
    assert [e.msgid for e in iter_po_entries(pathlib.Path(path))] == ["a"]
    iterator = iter_po_entries(123)  # type: ignore[arg-type]
    with pytest.raises(TypeError):
        next(iterator)


def _open_descriptors() -> int:
    return len(list(pathlib.Path("/proc/self/fd").iterdir()))


def test_file_closed_on_early_close_and_release(catalogue):
    path = catalogue('msgid "a"\nmsgstr ""\n\nmsgid "b"\nmsgstr ""\n')
    gc.collect()  # files that earlier tests left to the collector are not counted
    before = _open_descriptors()
    iterator = iter_po_entries(path)
    next(iterator)
    assert _open_descriptors() == before + 1
    iterator.close()
    assert _open_descriptors() == before
    assert list(iterator) == []
    released = iter_po_entries(path)
    next(released)
    del released
    gc.collect()
    assert _open_descriptors() == before


LINE = 1048576


def _long_line(content_bytes: int, terminator: bytes) -> bytes:
    # A comment line of exactly `content_bytes` bytes before its terminator.
    return b"#" + b"x" * (content_bytes - 1) + terminator + b'msgid "a"\nmsgstr ""\n'


@pytest.mark.parametrize("terminator", [b"\n", b"\r\n", b""])
def test_physical_line_limit_at_and_past(catalogue, terminator):
    at_limit = catalogue(_long_line(LINE, terminator or b"\n"))
    assert only(at_limit).tcomment_lines[0] == "x" * (LINE - 1)
    past = catalogue(_long_line(LINE + 1, terminator) if terminator else b"#" + b"x" * LINE)
    with pytest.raises(ValueError) as raised:
        entries(past)
    assert str(raised.value) == f"{past}:1: PO physical line exceeds the 1048576-byte content limit"


def test_entry_byte_limit_at_and_past(catalogue):
    # 16 lines of a comment of 1048575 content bytes and a line feed: exactly 16 MiB.
    comment = b"#" + b"y" * (LINE - 2) + b"\n"
    assert len(comment) * 16 == 16777216
    at_limit = catalogue(comment * 15 + b"#" + b"y" * (LINE - 2 - 10) + b'\nmsgid ""\n')
    assert len(only(at_limit).tcomment_lines) == 16
    past = catalogue(comment * 16 + b'msgid ""\n')
    with pytest.raises(ValueError) as raised:
        entries(past)
    assert str(raised.value) == f"{past}:17: PO entry exceeds the 16777216-byte raw-input limit"


def test_entry_line_limit_at_and_past_and_reset_by_blank_lines(catalogue):
    body = 'msgid "a"\n' + '"b"\n' * 65534  # 65535 lines
    at_limit = catalogue(body + 'msgstr ""\n\n' + 'msgid "c"\n' * 65536)
    assert [len(e.msgid) for e in entries(at_limit)] == [65535, 1]
    past = catalogue(body + 'msgstr ""\n"x"\n')
    with pytest.raises(ValueError) as raised:
        entries(past)
    assert str(raised.value) == f"{past}:65537: PO entry exceeds the 65536-line limit"


# Lists that grow by several items per line; the one-item-per-line lists (previous values,
# comments) meet the line limit first, so their own limit is checked in the engine's tests.
REPEATED = {
    "flag": ("#, {}\n", ", ", lambda e: e.flags),
    "reference": ("#: {}\n", " ", lambda e: e.occurrences),
}


@pytest.mark.parametrize("name", REPEATED)
def test_repeated_field_limits_at_and_past(catalogue, name):
    line, separator, field = REPEATED[name]
    text = line.format(separator.join(["f"] * 256)) * 256
    assert len(field(only(catalogue(text + 'msgid "a"\n')))) == 65536
    past = catalogue(text + line.format("f") + 'msgid "a"\n')
    with pytest.raises(ValueError) as raised:
        entries(past)
    assert str(raised.value) == f"{past}:257: PO entry exceeds the 65536-{name} limit"


def test_plural_form_limit_at_and_past(catalogue):
    forms = "".join(f'msgstr[{n}] "f"\n' for n in range(1024))
    entry = only(catalogue('msgid "a"\nmsgid_plural "b"\n' + forms + '"again"\n'))
    assert len(entry.msgstr_plural) == 1024
    past = catalogue('msgid "a"\n' + forms + 'msgstr[1024] "f"\n')
    with pytest.raises(ValueError) as raised:
        entries(past)
    assert str(raised.value) == f"{past}:1026: PO entry exceeds the 1024-plural-form limit"


def test_module_constants():
    assert (
        stream._MAX_PO_LINE_BYTES,
        stream._MAX_PO_ENTRY_BYTES,
        stream._MAX_PO_ENTRY_LINES,
        stream._MAX_REPEATED_FIELDS,
    ) == (1048576, 16777216, 65536, 65536)


def test_metadata_from_header():
    entry = PoEntryRecord(
        msgstr="Content-Type: text/plain\nX-A: 1\nno colon here\r\n : empty name\x0bX-A: 2\u2028"
        "Name:  a: b  "
    )
    assert metadata_from_header(entry) == {
        "Content-Type": "text/plain",
        "X-A": "2",
        "": "empty name",
        "Name": "a: b",
    }
    assert list(metadata_from_header(entry)) == ["Content-Type", "X-A", "", "Name"]
    assert metadata_from_header(PoEntryRecord()) == {}


def test_metadata_from_header_refuses_other_objects():
    with pytest.raises(TypeError, match="PoEntryRecord object expected; got dict"):
        metadata_from_header({"msgstr": "A: b"})  # type: ignore[arg-type]
