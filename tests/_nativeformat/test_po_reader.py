"""`pavix._nativeformat.PoReader`: construction, modes, batches of (unit id, Data), the header
attributes, errors with path and line, and the reader's states."""

from pathlib import Path

import pytest
from pavix._nativeformat import PoReader
from reader_borrowing import attribute_read_errors_during_batches

from pavix.data.structure import Data, TranslationStatus

HEADER = (
    'msgid ""\n'
    'msgstr ""\n'
    '"Language: de\\n"\n'
    '"X-Generator: Tool 3\\n"\n'
    '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n'
)

ENTRIES = (
    "#, fuzzy, c-format\n"
    'msgid "Open"\n'
    'msgstr "Öffnen"\n'
    "\n"
    'msgid "Close"\n'
    'msgstr ""\n'
    "\n"
    'msgid "one file"\n'
    'msgid_plural "%d files"\n'
    'msgstr[0] "eine Datei"\n'
    'msgstr[1] "%d Dateien"\n'
)

NOT_A_PO_LINE = 'msgid "b"\nmsgstr "B"\n\nmsgid "c"\nbogus line\nmsgstr "C"\n'


@pytest.fixture
def write(tmp_path):
    def write(content, name="messages.po"):
        path = tmp_path / name
        path.write_bytes(content.encode("utf-8") if isinstance(content, str) else content)
        return str(path)

    return write


def read_all(reader, size=256):
    pairs = []
    while batch := reader.read_batch(size):
        pairs.extend(batch)
    return pairs


def test_batches_hold_pairs_of_unit_id_and_data(write):
    reader = PoReader(write(HEADER + "\n" + ENTRIES))
    pairs = read_all(reader)
    assert all(type(pair) is tuple and type(pair[1]) is Data for pair in pairs)
    assert [(uid, d.source, d.target, d.status) for uid, d in pairs] == [
        ("Open", "Open", "Öffnen", TranslationStatus.DRAFT),
        ("Close", "Close", None, TranslationStatus.NEW),
        ("one file", "one file", "eine Datei", TranslationStatus.TRANSLATED),
        ("one file[1]", "%d files", "%d Dateien", TranslationStatus.TRANSLATED),
    ]
    open_unit = pairs[0][1]
    assert open_unit.extensions["flags"] == "c-format"
    assert open_unit.extensions["po_entry_index"] == "0"
    assert pairs[3][1].extensions["gettext_index"] == "1"


@pytest.mark.parametrize(
    "name,mode,locales,expected,attributes",
    [
        # gettext: msgid source, msgstr target, target locale from Language.
        ("a.po", "auto", (None, None), ("Open", "Öffnen"), ("", "de", None, "de")),
        ("a.po", "gettext", ("en_US", "fr"), ("Open", "Öffnen"), ("en_US", "fr", "en", "fr")),
        ("a.po", "msgid_as_source", (None, None), ("Open", "Öffnen"), ("", "de", None, "de")),
        # Templates: msgid only; the target locale is the caller's, never Language.
        ("a.POT", "auto", (None, "fr"), ("Open", None), ("", "fr", None, "fr")),
        ("a.POT", "auto", (None, None), ("Open", None), ("", None, None, None)),
        ("a.po", "source", ("en", "fr"), ("Open", None), ("en", "fr", "en", "fr")),
        # The translation becomes the source; Language names the source locale.
        ("a.po", "target_as_source", (None, None), ("Öffnen", None), ("de", None, "de", None)),
        ("a.po", "msgid_as_id", (None, "fr"), ("Öffnen", None), ("de", "fr", "de", "fr")),
    ],
)
def test_modes_choose_texts_and_locales(write, name, mode, locales, expected, attributes):
    reader = PoReader(write(HEADER + "\n" + ENTRIES, name), *locales, mode=mode)
    (unit_id, first), *_ = read_all(reader)
    assert (first.source, first.target) == expected
    source_locale, target_locale, source_language, target_language = attributes
    assert reader.source_locale == source_locale
    assert reader.target_locale == target_locale
    assert reader.source_language == source_language
    assert reader.target_language == target_language
    assert reader.target_locales == ([target_locale] if target_locale is not None else [])
    assert reader.target_languages == ([target_language] if target_language is not None else [])
    mode_name = {"msgid_as_source": "gettext", "msgid_as_id": "target_as_source"}.get(mode, mode)
    if mode == "auto":
        mode_name = "source" if name.lower().endswith(".pot") else "gettext"
    assert reader.extensions["po_import_mode"] == mode_name


def test_header_attributes(write):
    reader = PoReader(write(HEADER + "\n" + ENTRIES))
    assert reader.export_origin == "Tool 3"
    assert reader.export_timestamp == ""
    extensions = reader.extensions
    assert extensions["input_format"] == "po"
    assert extensions["po_metadata_json"] == (
        '{"Language":"de","Plural-Forms":"nplurals=2; plural=(n != 1);","X-Generator":"Tool 3"}'
    )
    extensions["added"] = "x"
    assert "added" not in reader.extensions
    assert reader.target_locales is not reader.target_locales


@pytest.mark.parametrize(
    "content,closed_at_once",
    [
        ("", True),
        (HEADER, True),  # the header entry ends at the end of the file
        (HEADER + "\n\n\n", False),  # blank lines after it: found exhausted by the first read
    ],
)
def test_catalogues_without_units(write, content, closed_at_once):
    reader = PoReader(write(content))
    assert reader.closed is closed_at_once
    assert reader.read_batch() == []
    assert reader.closed is True
    assert reader.read_batch() == []
    expected = "de" if content else None
    assert reader.target_locale == expected


@pytest.mark.parametrize("size", [0, 16385])
def test_batch_size_out_of_range(write, size):
    reader = PoReader(write(ENTRIES))
    with pytest.raises(ValueError, match="^batch_size must be between 1 and 16384$"):
        reader.read_batch(size)
    assert len(reader.read_batch(16384)) == 4


@pytest.mark.parametrize("size", [None, -1, "2"])
def test_batch_size_must_be_a_non_negative_int(write, size):
    with pytest.raises(TypeError, match="batch_size"):
        PoReader(write(ENTRIES)).read_batch(size)


@pytest.mark.parametrize("size,expected", [(1, [1] * 6), (2, [2, 2, 2]), (4, [4, 2])])
def test_plural_forms_stay_in_order_across_batches(write, size, expected):
    reader = PoReader(write(ENTRIES + '\nmsgid "x"\nmsgid_plural "xs"\nmsgstr[2] "C"\n'))
    sizes, ids = [], []
    while batch := reader.read_batch(size):
        sizes.append(len(batch))
        ids.extend(uid for uid, _ in batch)
    assert ids == ["Open", "Close", "one file", "one file[1]", "x", "x[2]"]
    assert sizes == expected


def test_error_after_units_is_raised_by_the_next_call(write):
    path = write('msgid "a"\nmsgstr "A"\n\n' + NOT_A_PO_LINE)
    reader = PoReader(path)
    assert [uid for uid, _ in reader.read_batch(256)] == ["a", "b"]
    assert reader.closed is True
    with pytest.raises(ValueError) as caught:
        reader.read_batch(256)
    assert str(caught.value) == f'{path}:8: unsupported PO syntax: "bogus line"'
    with pytest.raises(RuntimeError, match="^native PO reader is closed$"):
        reader.read_batch(256)


def test_error_without_units_is_raised_at_once(write):
    reader = PoReader(write(NOT_A_PO_LINE))
    assert [uid for uid, _ in reader.read_batch(1)] == ["b"]
    with pytest.raises(ValueError, match=r"messages\.po:5: unsupported PO syntax"):
        reader.read_batch(1)
    with pytest.raises(RuntimeError, match="^native PO reader is closed$"):
        reader.read_batch(1)


@pytest.mark.parametrize(
    "content,message",
    [
        ('msgid "a"\nbogus\n', ':2: unsupported PO syntax: "bogus"'),
        ('msgid "\\303"\nmsgstr ""\n', ":1: "),
        (b'msgid "\xff"\nmsgstr ""\n', ":1: PO input is not valid UTF-8"),
    ],
)
def test_broken_first_entry_fails_the_constructor(write, content, message):
    path = write(content)
    with pytest.raises(ValueError) as caught:
        PoReader(path)
    assert str(caught.value).startswith(path + message)


def test_a_missing_file_and_a_directory_are_named(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        PoReader(str(tmp_path / "missing.po"))
    assert missing.value.filename == str(tmp_path / "missing.po")
    assert missing.value.args == (2, "No such file or directory (os error 2)")
    with pytest.raises(IsADirectoryError) as directory:
        PoReader(str(tmp_path))
    assert directory.value.filename == str(tmp_path)
    assert directory.value.args == (21, "Is a directory (os error 21)")


@pytest.mark.parametrize("mode", ["pot", "Auto", ""])
def test_unknown_mode(write, mode):
    path = write(ENTRIES)
    with pytest.raises(ValueError) as caught:
        PoReader(path, mode=mode)
    assert str(caught.value) == (
        f"PO mode must be 'auto', 'gettext', 'source', or 'target_as_source', got \"{mode}\""
    )


@pytest.mark.parametrize("path", [b"/tmp/x.po", Path("/tmp/x.po"), None])
def test_path_must_be_str(path):
    with pytest.raises(TypeError):
        PoReader(path)


def test_close(write):
    reader = PoReader(write(HEADER + "\n" + ENTRIES))
    assert len(reader.read_batch(1)) == 1
    assert reader.close() is None and reader.close() is None
    assert reader.closed is True
    assert reader.target_locale == "de" and reader.export_origin == "Tool 3"
    with pytest.raises(RuntimeError, match="^native PO reader is closed$"):
        reader.read_batch()


def test_close_after_the_end_and_after_a_kept_error(write):
    finished = PoReader(write(ENTRIES))
    read_all(finished)
    assert finished.read_batch() == []
    finished.close()
    with pytest.raises(RuntimeError, match="^native PO reader is closed$"):
        finished.read_batch()
    failed = PoReader(write('msgid "a"\nmsgstr "A"\n\n' + NOT_A_PO_LINE, "failed.po"))
    assert len(failed.read_batch()) == 2
    failed.close()  # drops the kept error
    with pytest.raises(RuntimeError, match="^native PO reader is closed$"):
        failed.read_batch()


def test_attribute_reads_during_a_batch_fail_at_once(write):
    entries = "".join(f'msgid "m{i}"\nmsgstr "M{i}"\n\n' for i in range(200_000))
    reader = PoReader(write(HEADER + "\n" + entries))
    errors = attribute_read_errors_during_batches(reader, "target_locale")
    assert set(errors) <= {"Already mutably borrowed"}
    assert errors, "no attribute read overlapped a running batch"


# Byte runs that are not UTF-8, and texts that are, placed at every offset of the first 40
# bytes of a line (ASCII or mixed before them), so that every block the check skips at once
# ends before, inside and after them. Python's decoder is the oracle for where the first
# fault lies and how long it is.
UTF8_SAMPLES = [
    b"\x80",
    b"\xff",
    b"\xc0\xaf",
    b"\xc2",
    b"\xc2A",
    b"\xe0\x80\x80",
    b"\xe2\x82",
    b"\xe2\x82A",
    b"\xed\xa0\x80",
    b"\xef\xbf",
    b"\xf0\x8f\xbf\xbf",
    b"\xf0\x9f\x98",
    b"\xf4\x90\x80\x80",
    b"\xf5\x80\x80\x80",
    "é€😀".encode(),
    "Ж日\u00a0".encode(),
]


def utf8_verdict(line: bytes) -> str:
    """The reader's wording of the first fault of `line`, or "" when it is UTF-8."""
    try:
        line.decode("utf-8")
    except UnicodeDecodeError as fault:
        if fault.reason == "unexpected end of data":
            return f"incomplete utf-8 byte sequence from index {fault.start}"
        length = fault.end - fault.start
        return f"invalid utf-8 sequence of {length} bytes from index {fault.start}"
    return ""


@pytest.mark.parametrize("filler", [b"a", "ß".encode()])
def test_utf8_faults_are_found_where_the_decoder_finds_them(write, filler):
    for sample in UTF8_SAMPLES:
        for offset in range(40):
            prefix = (filler * offset)[:offset] if len(filler) == 1 else filler * (offset // 2)
            for line in (b'msgid "' + prefix + sample + b'"', b'msgid "' + prefix + sample):
                path = write(b'msgid ""\nmsgstr ""\n\n' + line + b'\nmsgstr ""\n')
                verdict = utf8_verdict(line)
                if not verdict:
                    if line.endswith(b'"'):
                        ((_, data),) = PoReader(path).read_batch(5)
                        assert data.source.encode() == prefix + sample
                    continue
                with pytest.raises(ValueError) as caught:
                    PoReader(path).read_batch(5)
                assert str(caught.value) == f"{path}:4: PO input is not valid UTF-8: {verdict}"
