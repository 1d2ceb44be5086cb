"""`pavix._nativeformat.Reader`: construction, batches, the record tuple, the header
attributes and the reader's states."""

from pathlib import Path

import pytest
from lxml import etree
from pavix._nativeformat import Reader
from reader_borrowing import attribute_read_errors_during_batches

TMX = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en"'
    ' creationtool="Tool" creationtoolversion="2" creationdate="20240101T000000Z"/><body>\n'
    "{units}</body></tmx>\n"
)


def tmx_units(count, bad_at=None):
    units = []
    for i in range(count):
        text = "&bad;" if i == bad_at else f"text {i}"
        units.append(
            f'<tu tuid="u{i}"><tuv xml:lang="en"><seg>{text}</seg></tuv>'
            f'<tuv xml:lang="de"><seg>Text {i}</seg></tuv></tu>\n'
        )
    return TMX.format(units="".join(units))


@pytest.fixture
def write(tmp_path):
    def write(content, name="doc.tmx"):
        path = tmp_path / name
        path.write_text(content, encoding="utf-8")
        return str(path)

    return write


def read_all(reader, size=256):
    records = []
    while batch := reader.read_batch(size):
        records.extend(batch)
    return records


def test_record_tuples_have_eight_items_of_their_types(write):
    xliff = write(
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="f"'
        ' target-language="de"><body><trans-unit id="1" translate="no"><source>S</source>'
        '<target state="final">T</target></trans-unit></body></file></xliff>',
        "doc.xlf",
    )
    (record,) = read_all(Reader(xliff, "xliff"))
    assert record == (
        True,
        "1",
        "S",
        None,
        [("de", "T")],
        "approved",
        {"resource": "f", "resource_index": "0", "unit_id": "1"},
        b'<pavix-fragment xmlns="urn:oasis:names:tc:xliff:document:1.2"><trans-unit id="1"'
        b' translate="no"><source>S</source><target state="final">T</target></trans-unit>'
        b"</pavix-fragment>",
    )
    (simple,) = read_all(Reader(xliff, "xliff", None, None, "text"))
    assert simple[0] is False and simple[5] == "unknown" and simple[7] is None


def test_arguments_by_keyword_and_languages(write):
    reader = Reader(
        path=write(tmx_units(2)),
        format_name="tmx",
        source_language="en",
        target_language="de",
        mode="text_status",
    )
    assert [r[3] for r in read_all(reader)] == ["Text 0", "Text 1"]
    assert reader.target_locales == ["de"]


@pytest.mark.parametrize(
    "args,message",
    [
        (("TMX",), "format_name must be 'tmx' or 'xliff', got TMX"),
        (
            ("tmx", None, None, "text-status"),
            "mode must be 'full', 'text', or 'text_status', got text-status",
        ),
        (("po", None, None, "bad"), "format_name must be 'tmx' or 'xliff', got po"),
    ],
)
def test_bad_format_or_mode(write, args, message):
    with pytest.raises(ValueError) as caught:
        Reader(write(tmx_units(1)), *args)
    assert str(caught.value) == message


@pytest.mark.parametrize("path", [b"/tmp/x.tmx", Path("/tmp/x.tmx"), 1])
def test_path_must_be_str(path):
    with pytest.raises(TypeError):
        Reader(path, "tmx")


def test_missing_file_is_named(tmp_path):
    missing = tmp_path / "missing.tmx"
    with pytest.raises(FileNotFoundError) as caught:
        Reader(str(missing), "tmx")
    assert caught.value.args == (2, "No such file or directory (os error 2)")
    assert caught.value.filename == str(missing)


def test_malformed_document_fails_at_construction(write):
    with pytest.raises(ValueError, match="^invalid XML: mismatched end tag"):
        Reader(write("<tmx><header></tmx>"), "tmx")
    with pytest.raises(ValueError, match="^expected tmx XML root, found xliff$"):
        Reader(write("<xliff/>"), "tmx")


@pytest.mark.parametrize("size", [0, 16385, -1])
def test_batch_size_bounds(write, size):
    reader = Reader(write(tmx_units(3)), "tmx")
    with pytest.raises(ValueError, match="^batch_size must be between 1 and 16384$"):
        reader.read_batch(size)
    assert len(reader.read_batch(16384)) == 3


def test_document_without_units_is_finished_at_once(write):
    reader = Reader(write(TMX.format(units="")), "tmx")
    assert reader.closed is True
    assert reader.read_batch() == []
    assert reader.read_batch() == []
    assert reader.version == "1.4"
    assert reader.export_origin == "Tool 2"


def test_after_the_last_unit(write):
    reader = Reader(write(tmx_units(3)), "tmx")
    assert reader.closed is False
    assert len(read_all(reader, 2)) == 3
    assert reader.read_batch() == [] and reader.read_batch() == []
    assert reader.closed is True
    assert reader.source_locale == "en" and reader.source_language == "en"
    assert reader.target_locales == ["de"] and reader.target_locale == "de"
    assert reader.target_languages == ["de"] and reader.target_language == "de"
    assert reader.export_timestamp == "20240101T000000Z"
    assert reader.close() is None and reader.close() is None
    with pytest.raises(RuntimeError, match="^native interchange reader is closed$"):
        reader.read_batch()
    assert reader.version == "1.4"


def test_error_after_records_is_raised_by_the_next_call(write):
    path = write(tmx_units(12, bad_at=9))
    reader = Reader(path, "tmx")
    assert [r[1] for r in reader.read_batch(256)] == [f"u{i}" for i in range(9)]
    assert reader.closed is True
    with pytest.raises(ValueError) as raised:
        reader.read_batch(256)
    assert str(raised.value) == "unresolved XML entity reference: &bad;"
    # The deferred error still says where it arose.
    (note,) = raised.value.__notes__
    assert note.startswith(f"{path}: at byte ") and note.endswith('in translation unit "u9"')
    with pytest.raises(RuntimeError, match="^native interchange reader is closed$"):
        reader.read_batch(256)


def test_error_without_records_is_raised_at_once(write):
    reader = Reader(write(tmx_units(2, bad_at=1)), "tmx")
    assert len(reader.read_batch(1)) == 1
    with pytest.raises(ValueError):
        reader.read_batch(1)
    with pytest.raises(RuntimeError):
        reader.read_batch(1)


def test_close_drops_a_deferred_error(write):
    reader = Reader(write(tmx_units(3, bad_at=2)), "tmx")
    assert len(reader.read_batch()) == 2
    reader.close()
    with pytest.raises(RuntimeError, match="^native interchange reader is closed$"):
        reader.read_batch()


def test_extensions_are_a_new_dict_each_time(write):
    reader = Reader(write(tmx_units(1)), "tmx")
    first = reader.extensions
    first["added"] = "x"
    assert "added" not in reader.extensions
    assert reader.extensions["tool_name"] == "Tool"
    assert reader.target_locales is not reader.target_locales


def test_a_short_batch_before_the_end_when_the_byte_budget_is_reached(write):
    big = "x" * (100 * 1024)
    units = "".join(f'<tu><tuv xml:lang="en"><seg>{big}</seg></tuv></tu>' for _ in range(200))
    reader = Reader(write(TMX.format(units=units)), "tmx")
    sizes = []
    while batch := reader.read_batch(256):
        sizes.append(len(batch))
    assert sizes[0] < 200 and sum(sizes) == 200


def test_attribute_reads_during_a_batch_fail_at_once(write):
    reader = Reader(write(tmx_units(200_000)), "tmx")
    errors = attribute_read_errors_during_batches(reader, "version")
    assert set(errors) <= {"Already mutably borrowed"}
    assert errors, "no attribute read overlapped a running batch"


# Texts of every width a str can have (ASCII, Latin-1, two-byte, four-byte), with wide
# characters before, inside and after runs longer than a machine word.
WIDTH_TEXTS = [
    "",
    "abcdefgh",
    "abcdefghijklmnopq",
    "caf\u00e9 cr\u00e8me",
    "\u0080",
    "\u00ff" * 9,
    "\u0100",
    "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144",
    "\u07ff\u0800\ufffd",
    "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
    "\U0001f600 emoji \U0001d11e",
    "\U0010ffff",
    "a" * 17 + "\u0142",
    "\u0142" + "b" * 17,
    "\u00e9" + "c" * 16 + "\U0001f600" + "d" * 3,
]


def test_texts_of_every_width_agree_with_lxml(write):
    units = "".join(
        f'<tu tuid="id {text}"><tuv xml:lang="en"><seg>{text}</seg></tuv>'
        f'<tuv xml:lang="pl"><seg>{text[::-1]}!</seg></tuv></tu>\n'
        for text in WIDTH_TEXTS
    )
    path = write(TMX.format(units=units))
    records = read_all(Reader(path, "tmx"))
    tree = etree.parse(path)
    expected = [
        (
            unit.get("tuid"),
            unit.findtext("tuv[1]/seg"),
            unit.findtext("tuv[2]/seg"),
        )
        for unit in tree.iter("tu")
    ]
    got = [(record[1], record[2], record[4][0][1]) for record in records]
    # str equality also compares the storage width, so a result stored wider than its
    # characters need would not compare equal either.
    assert got == expected
    assert [record[6]["unit_id"] for record in records] == [tuid for tuid, _, _ in expected]


@pytest.mark.parametrize("text", [" ", "\n\t ", " \r\n ", "\n  a\n  ", ""])
def test_white_space_in_segments_is_kept_as_lxml_reads_it(write, text):
    path = write(
        TMX.format(
            units=f'<tu>\n  <tuv xml:lang="en">\n    <seg>{text}</seg>\n  </tuv>\n'
            f'  <tuv xml:lang="pl"> <seg>{text}</seg> </tuv>\n</tu>\n'
        )
    )
    (record,) = read_all(Reader(path, "tmx"))
    expected = etree.parse(path).findtext("body/tu/tuv/seg")
    assert (record[2], record[4]) == (expected, [("pl", expected)])
