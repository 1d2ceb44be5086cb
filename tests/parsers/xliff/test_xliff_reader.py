"""XliffExtractor over native records: mapping, metadata, header notes, life cycle."""

from __future__ import annotations

import asyncio

import pytest
from translate.storage import xliff as xliff_store
from xliff_files import XLIFF_12, read_units, write, xliff2, xliff12

from pavix._formats.xliff import reader as xliff_extraction
from pavix.data.structure import Meta, TranslationStatus
from pavix.parsers import extractors
from pavix.parsers.xliff import XliffExtractor
from pavix.types.content import TagSyntax

NOTE = "__pavix_native_xliff_unit_note."
PLAIN = dict(runtime_placeholders=False, inline_placeholders=False)


def record(
    *,
    complex_=False,
    unit_id="u",
    source="s",
    target=None,
    targets=(),
    status="new",
    extensions=None,
    fragment=None,
):
    return (complex_, unit_id, source, target, list(targets), status, extensions or {}, fragment)


def test_new_reader_opens_nothing(tmp_path):
    reader = XliffExtractor(tmp_path / "missing.xlf")
    assert (reader.version, reader.extensions) == ("1.2", {"input_format": "xliff"})
    assert reader.target_locales == () and reader.source_locale is None
    reader.close()
    reader.close()
    assert extractors.xliff is XliffExtractor


def test_simple_record_becomes_data_with_the_records_map():
    extensions = {"resource": "r", NOTE + "0": "note"}
    item = record(status="translated", targets=[("pl", "a"), ("de", "b")], extensions=extensions)
    unit_id, data = XliffExtractor("unused.xlf")._native_record(item)
    assert unit_id == "u"
    assert data.status is TranslationStatus.TRANSLATED
    assert {k: (t.text, t.status) for k, t in data.targets.items()} == {
        "pl": ("a", TranslationStatus.TRANSLATED),
        "de": ("b", TranslationStatus.TRANSLATED),
    }
    assert data.meta == Meta() and data.extensions is extensions
    assert extensions == {"resource": "r"}
    assert [c.context for c in data.comments] == ["note"]


@pytest.mark.parametrize("status", list(TranslationStatus))
def test_status_words_map_to_their_members(status):
    assert XliffExtractor("unused.xlf")._native_status(status.value) is status


@pytest.mark.parametrize("word", ["Translated", "", "fuzzy", " new"])
def test_other_status_words_are_unknown(word):
    assert XliffExtractor("unused.xlf")._native_status(word) is TranslationStatus.UNKNOWN


def test_note_keys_are_ordered_by_number_and_removed():
    extensions = {NOTE + "2": "two", NOTE + "10": "ten", "k": "v", NOTE + "1": "one"}
    comments = XliffExtractor("unused.xlf")._native_unit_comments(extensions)
    assert [c.context for c in comments] == ["one", "two", "ten"]
    assert extensions == {"k": "v"}


@pytest.mark.parametrize(
    ("version", "syntax"),
    [
        ("2.1", TagSyntax.XLIFF_21),
        ("2.0", TagSyntax.XLIFF_20),
        ("2.2", TagSyntax.XLIFF_20),
        ("1.2", TagSyntax.XLIFF_12),
        ("1.1", TagSyntax.XLIFF_12),
    ],
)
def test_version_chooses_the_inline_syntax(version, syntax):
    reader = XliffExtractor("unused.xlf")
    reader.version = version
    assert reader._native_syntax() is syntax


TRANS_UNIT = (
    f'<trans-unit xmlns="{XLIFF_12}" id="inner"><source>s</source><note>own</note></trans-unit>'
)


@pytest.mark.parametrize(
    ("fragment", "error"),
    [
        (None, "Native XLIFF parser returned a complex unit without XML"),
        (f"<w><other/>{TRANS_UNIT}</w>", None),
        (
            f"<w><deeper>{TRANS_UNIT}</deeper></w>",
            "Native XLIFF parser returned an invalid unit fragment",
        ),
        ("<w><trans-unit>", "XML"),
        ("</g><w/>", "XML"),
        (f"<w>{TRANS_UNIT}</w></w>", "XML"),
        ("<w><trans-unit><source>&bad;</source></trans-unit></w>", "entity"),
    ],
)
def test_complex_fragments(fragment, error):
    reader = XliffExtractor("unused.xlf")
    item = record(
        complex_=True,
        extensions={NOTE + "0": "record note", "resource_index": "2"},
        fragment=None if fragment is None else fragment.encode(),
    )
    if error:
        with pytest.raises(ValueError, match=error):
            reader._native_record(item)
        return
    unit_id, data = reader._native_record(item)
    assert unit_id == "u"  # the record's id, not the element's
    assert [c.context for c in data.comments] == ["own"]
    assert data.extensions["resource_index"] == "2" and data.extensions["unit_id"] == "inner"


@pytest.mark.parametrize(
    ("extensions", "error"),
    [({"resource_index": "x"}, ValueError), ({NOTE + "a": "n"}, ValueError)],
)
def test_integer_keys_that_are_no_integers_fail(extensions, error):
    item = record(complex_=True, extensions=extensions, fragment=TRANS_UNIT.encode())
    with pytest.raises(error, match="invalid literal for int"):
        XliffExtractor("unused.xlf")._native_record(item)


@pytest.mark.parametrize(
    "item",
    [("x",) * 8, record()[:7], (1, "u", "s", None, [], "new", {}, None), record(targets=["pl"])],
)
def test_records_of_another_shape_fail_with_a_type_error(item):
    with pytest.raises(TypeError):
        XliffExtractor("unused.xlf")._native_record(item)


def test_complex_xliff2_record_keys_win_and_notes_follow():
    fragment = (
        '<pavix-fragment xmlns="urn:oasis:names:tc:xliff:document:2.0">'
        '<segment id="s"><source>a</source></segment></pavix-fragment>'
    )
    reader = XliffExtractor("unused.xlf")
    reader.version = "2.0"
    extensions = {"unit_id": "from-record", "extra": "x", NOTE + "0": "n"}
    item = record(complex_=True, unit_id="rec", extensions=extensions, fragment=fragment.encode())
    unit_id, data = reader._native_record(item)
    assert unit_id == "rec"
    assert data.extensions["unit_id"] == "from-record" and data.extensions["extra"] == "x"
    assert data.extensions["segment_id"] == "s"
    assert [c.context for c in data.comments] == ["n"]


def test_metadata_is_copied_from_the_native_reader(tmp_path):
    path = write(tmp_path, xliff12('<trans-unit id="a"><source>s</source></trans-unit>'))
    reader = XliffExtractor(str(path))
    reader._initialize_from_file()
    assert (reader.version, reader.source_locale, reader.target_locale) == ("1.2", "en", "pl")
    assert (reader.source_language, reader.target_language) == ("en", "pl")
    assert reader.target_locales == ("pl",) and reader.target_languages == ("pl",)
    assert reader.extensions["xliff_version"] == "1.2"
    assert reader.extensions["input_format"] == "xliff"
    reader.close()


ITS = "http://www.w3.org/2005/11/its"


@pytest.mark.parametrize(
    ("root", "version"),
    [
        # A foreign attribute of the same local name never decides, before or after.
        (f'<xliff xmlns="{XLIFF_12}" xmlns:its="{ITS}" its:version="2.0" version="1.2">', "1.2"),
        (f'<xliff xmlns:its="{ITS}" version="1.2" its:version="2.0" xmlns="{XLIFF_12}">', "1.2"),
        # Without a version attribute the XLIFF namespace names it.
        (f'<xliff xmlns="{XLIFF_12}" xmlns:its="{ITS}" its:version="2.0">', "1.2"),
    ],
)
def test_version_comes_from_the_root_own_attribute_and_namespace(tmp_path, root, version):
    unit = '<trans-unit id="a"><source>Hello</source><target>Hallo</target></trans-unit>'
    text = xliff12(unit).replace(f'<xliff xmlns="{XLIFF_12}" version="1.2">', root)
    path = write(tmp_path, text)
    reader = XliffExtractor(str(path))
    units = dict(reader.extract(**PLAIN))
    assert reader.version == version
    # translate-toolkit reads the same file as the oracle.
    peer = xliff_store.xlifffile.parsestring(path.read_bytes())
    expected = {unit.getid().split("\x04")[-1]: (unit.source, unit.target) for unit in peer.units}
    assert expected == {"a": ("Hello", "Hallo")}
    assert {key: (unit.source, unit.targets["pl"].text) for key, unit in units.items()} == expected


def _units_then_broken(tmp_path):
    units = "".join(f'<trans-unit id="u{i}"><source>s{i}</source></trans-unit>' for i in range(3))
    return write(tmp_path, xliff12(units).replace("</body>", "<trans-unit id='x'></body>"))


def test_units_before_a_failure_come_first_and_the_reader_is_closed(tmp_path):
    reader = XliffExtractor(str(_units_then_broken(tmp_path)))
    items = reader.extract(**PLAIN)
    assert [next(items)[0] for _ in range(3)] == ["u0", "u1", "u2"]
    with pytest.raises(ValueError):
        next(items)
    assert reader._native_reader.closed


def test_closing_early_closes_the_native_reader(tmp_path):
    body = "".join(f'<trans-unit id="u{i}"><source>s</source></trans-unit>' for i in range(600))
    reader = XliffExtractor(str(write(tmp_path, xliff12(body))))
    items = reader.extract(**PLAIN)
    next(items)
    assert not reader._native_reader.closed
    items.close()
    assert reader._native_reader.closed
    # A second read opens a fresh native reader and reads from the beginning.
    assert len(list(reader.extract(**PLAIN))) == 600
    reader.close()


def test_async_extraction_gives_the_same_units(tmp_path):
    body = "".join(
        f'<trans-unit id="u{i}"><source>s{i}</source><note>n</note></trans-unit>'
        for i in range(150)
    )
    path = write(tmp_path, xliff12(body))

    async def collect():
        return [item async for item in XliffExtractor(str(path)).extract_async(**PLAIN)]

    assert asyncio.run(collect()) == list(read_units(path).items())


HEADER_PROPS = (
    '<header><prop-group><prop prop-type="x-po-metadata-json">{"a": 1}</prop>'
    '<prop prop-type="x-po-header-flags"/>'
    '<prop prop-type="x-po-header-translator-comments">tc &amp; more</prop>'
    '<prop prop-type="x-po-header-extracted-comments">ec<b>nested</b></prop>'
    '<prop prop-type="x-po-header-previous">p1</prop>'
    '<prop prop-type="x-po-header-previous">p2</prop>'
    '<prop prop-type="x-other">o</prop></prop-group></header>'
)


@pytest.mark.parametrize("namespace", [XLIFF_12, ""])
def test_po_header_notes_are_read_from_the_first_header(tmp_path, namespace):
    text = xliff12('<trans-unit id="u"><source>s</source></trans-unit>', header=HEADER_PROPS)
    if not namespace:
        text = text.replace(f' xmlns="{XLIFF_12}"', "")
    reader = XliffExtractor(str(write(tmp_path, text)))
    reader._initialize_from_file()
    reader.close()
    notes = {k: v for k, v in reader.extensions.items() if k.startswith("po_")}
    assert notes == {
        "po_metadata_json": '{"a": 1}',
        "po_header_flags": "",
        "po_header_translator_comments": "tc & more",
        "po_header_extracted_comments": "ec",
        "po_header_previous": "p2",
    }


def test_header_of_a_later_file_is_not_read(tmp_path):
    first = (
        '<file original="a" source-language="en"><body>'
        '<trans-unit id="u"><source>s</source></trans-unit></body></file>'
    )
    second = f'<file original="b" source-language="en">{HEADER_PROPS}<body/></file>'
    text = f'<xliff xmlns="{XLIFF_12}" version="1.2">{first}{second}</xliff>'
    reader = XliffExtractor(str(write(tmp_path, text)))
    assert len(list(reader.extract(**PLAIN))) == 1
    assert not any(key.startswith("po_") for key in reader.extensions)


def test_xliff2_documents_have_no_header_notes(tmp_path):
    body = '<unit id="u"><segment><source>a</source></segment></unit>'
    reader = XliffExtractor(str(write(tmp_path, xliff2(body))))
    assert [unit_id for unit_id, _ in reader.extract(**PLAIN)] == ["u"]
    assert reader.version == "2.0" and reader._native_syntax() is TagSyntax.XLIFF_20


@pytest.mark.parametrize(
    ("fault_after", "fails"), [("</header>", False), ("<trans-unit", False), ("<header>", True)]
)
def test_header_pass_reads_only_up_to_its_end(tmp_path, fault_after, fails):
    text = xliff12('<trans-unit id="u"><source>s</source></trans-unit>', header=HEADER_PROPS)
    cut = text.index(fault_after) + len(fault_after)
    if fault_after == "<trans-unit":
        cut = text.index("</trans-unit>") + len("</trans-unit>")
    path = write(tmp_path, text[:cut] + "<broken <<")
    reader = XliffExtractor(str(path))
    if fails:
        with pytest.raises(ValueError, match="XML"):
            reader._read_po_header_extensions()
        return
    reader._read_po_header_extensions()
    assert reader.extensions["po_header_previous"] == "p2"


def test_the_native_reader_is_opened_through_the_bridge(tmp_path, monkeypatch):
    from pavix._nativeformat import Reader

    calls = []

    def open_native_reader(path, format_name, *rest):
        calls.append((path, format_name, rest))
        return Reader(path, format_name, None, None, "full")

    monkeypatch.setattr(xliff_extraction, "open_native_reader", open_native_reader)
    path = write(tmp_path, xliff12('<trans-unit id="a"><source>s</source></trans-unit>'))
    assert [unit_id for unit_id, _ in XliffExtractor(path).extract(**PLAIN)] == ["a"]
    # Opened once for the metadata; the read reuses the open reader.
    assert calls == [(str(path), "xliff", ())]


def test_props_outside_the_header_are_ignored(tmp_path):
    outside = '<prop-group><prop prop-type="x-po-header-flags">outside</prop></prop-group>'
    header = '<header><prop prop-type="x-po-metadata-json">{}</prop></header>'
    text = xliff12('<trans-unit id="u"><source>s</source></trans-unit>', header=header)
    path = write(tmp_path, text.replace("<header>", outside + "<header>"))
    reader = XliffExtractor(str(path))
    reader._read_po_header_extensions()
    assert reader.extensions == {"input_format": "xliff", "po_metadata_json": "{}"}


@pytest.mark.parametrize(
    ("keyword", "value"),
    [("include_tags", "yes"), ("tag_syntax", "html"), ("runtime_placeholders", 0)],
)
def test_wrong_keywords_fail_before_the_file_is_opened(tmp_path, keyword, value):
    # The file does not exist: opening it first would raise FileNotFoundError instead.
    extractor = XliffExtractor(str(tmp_path / "missing.xlf"))
    with pytest.raises(TypeError, match="object expected"):
        extractor.extract(**{keyword: value})
    assert extractor._native_reader is None


def test_an_extractor_made_by_hand_still_checks_its_path():
    # The importers make theirs after checking the path; one a caller makes is checked
    # when it opens the file.
    reader = XliffExtractor(b"messages.xlf")
    with pytest.raises(TypeError, match="^str object expected; got bytes$"):
        reader._initialize_from_file()
