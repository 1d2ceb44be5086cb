"""The native PO, TMX and XLIFF writers: exact bytes of small documents, outside validators
and third-party readers on every file written, declines, errors and the fixed faults."""

import os
import stat
from types import SimpleNamespace

import polib
import pytest
from lxml import etree
from translate.storage import po as ttk_po
from translate.storage import tmx as ttk_tmx
from translate.storage import xliff as ttk_xliff
from writer_documents import (
    EXTRACTED,
    GOLDEN,
    TRANSLATOR,
    assert_accepted,
    catalogue_document,
    document,
    generic_document,
)

from pavix import _nativeformat as native
from pavix.data.structure import (
    AdjacentContext,
    Comment,
    Data,
    Meta,
    Plural,
    Tags,
    TargetData,
    TextPart,
)


def loose(doc, **changes):
    """`doc` as an object of no data-model class, with `changes` applied."""
    fields = {name: getattr(doc, name) for name in type(doc).__dataclass_fields__}
    return SimpleNamespace(**{**fields, **changes})


def export_po(doc, path, mode="auto"):
    return native.export_base_po(doc, str(path), mode)


def export_po_as(output_format):
    return lambda doc, path: native.export_base_po_interchange(doc, str(path), output_format)


def export_as(output_format):
    return lambda doc, path: native.export_base_interchange(doc, str(path), output_format)


WRITES = {
    "catalogue.po": (export_po, catalogue_document, 5),
    "catalogue.tmx": (export_po_as("tmx"), catalogue_document, 6),
    "catalogue.xlf": (export_po_as("xliff"), catalogue_document, 6),
    "document.po": (export_po, generic_document, 4),
    "document.tmx": (export_as("tmx"), generic_document, 4),
    "document.xlf": (export_as("xliff"), generic_document, 4),
}


@pytest.fixture
def written(tmp_path, monkeypatch):
    """Writes one golden case by its relative name (so XLIFF records that name) and checks
    the file with the outside validator of its format."""
    monkeypatch.chdir(tmp_path)

    def write(name):
        export, make_document, count = WRITES[name]
        assert export(make_document(), name) == count
        assert_accepted(tmp_path / name)
        return tmp_path / name

    return write


@pytest.mark.parametrize("name", WRITES)
def test_golden_bytes(written, name):
    assert written(name).read_bytes() == (GOLDEN / name).read_bytes()


def test_the_catalogue_reads_back_through_polib_and_translate_toolkit(written):
    path = written("catalogue.po")
    entries = polib.pofile(str(path))
    assert entries.metadata["Plural-Forms"] == "nplurals=2; plural=(n != 1);"
    assert entries.metadata["Language"] == "de"
    hello, open_, files, escapes, untranslated = entries
    assert (hello.msgid, hello.msgstr, hello.flags) == ("Hello", "Hallo", ["c-format"])
    assert hello.tcomment == "greeting\nsecond line"
    assert hello.comment == "shown at start"
    assert hello.occurrences == [("src/app.c", "10"), ("src/app.c", "22"), ("doc/guide.txt", "")]
    assert (open_.msgctxt, open_.msgid, open_.msgstr) == ("menu", "Open", "Öffnen")
    assert open_.flags == ["fuzzy"]
    assert open_.previous_msgid == "Opem"
    assert files.msgid_plural == "%d files"
    assert files.msgstr_plural == {0: "%d Datei", 1: "%d Dateien"}
    source = catalogue_document().data["escapes"]
    assert (escapes.msgid, escapes.msgstr) == (source.source, source.target)
    assert (untranslated.msgid, untranslated.msgstr) == ("Not yet", "")

    store = ttk_po.pofile(path.read_bytes())
    units = [unit for unit in store.units if not unit.isheader()]
    assert [unit.source for unit in units] == [e.msgid for e in entries]
    assert units[1].getcontext() == "menu" and units[1].isfuzzy()
    assert units[2].hasplural() and list(units[2].target.strings) == ["%d Datei", "%d Dateien"]
    assert units[0].getnotes("translator") == "greeting\nsecond line"
    assert units[0].getnotes("developer") == "shown at start"


@pytest.mark.parametrize("name", ["catalogue.tmx", "document.tmx"])
def test_tmx_reads_back_through_translate_toolkit(written, name):
    store = ttk_tmx.tmxfile(written(name).read_bytes())
    texts = [(unit.source, unit.target) for unit in store.units]
    if name == "catalogue.tmx":
        doc = catalogue_document().data
        assert texts == [
            ("Hello", "Hallo"),
            ("Open", "Öffnen"),
            ("%d file", "%d Datei"),
            ("%d files", "%d Dateien"),
            (doc["escapes"].source, doc["escapes"].target),
            ("Not yet", None),
        ]
        assert store.units[0].getnotes() == "greeting\nsecond line\nshown at start"
    else:
        doc = generic_document().data
        # A carriage return comes back as itself, not folded into a line feed.
        assert texts[1] == (doc["items[0]"].source, doc["items[0]"].targets["de"].text)
        assert texts[0] == (doc["greeting"].source, doc["greeting"].target)
        assert [unit.getid() for unit in store.units] == list(doc)


@pytest.mark.parametrize("name", ["catalogue.xlf", "document.xlf"])
def test_xliff_reads_back_through_translate_toolkit(written, name):
    store = ttk_xliff.xlifffile(written(name).read_bytes())
    units = store.units
    if name == "catalogue.xlf":
        assert [unit.xmlelement.get("id") for unit in units] == [
            "po-0",
            "po-1",
            "po-2[0]",
            "po-2[1]",
            "po-3",
            "po-4",
        ]
        # The reader collapses white space in notes; the element keeps the line feed.
        assert units[0].getnotes("po-translator") == "greeting second line"
        assert units[0].getnotes("developer") == "shown at start"
        notes = [n.text for n in units[0].xmlelement if n.tag.endswith("note")]
        assert notes == ["greeting\nsecond line", "shown at start"]
        assert [unit.target for unit in units[2:4]] == ["%d Datei", "%d Dateien"]
        assert not units[1].isapproved() or units[1].isfuzzy()
        assert store.getfilenames() == ["catalogue.xlf"]
    else:
        doc = generic_document().data
        assert units[1].source == doc["items[0]"].source
        assert units[1].target == doc["items[0]"].targets["de"].text
        assert [unit.source for unit in units] == [d.source for d in doc.values()]


# --- fixed faults -----------------------------------------------------------------------

XML_NS = "{http://www.w3.org/XML/1998/namespace}"

# (source, target, whether a reader that normalises white space would change one of them)
SPACING = [
    ("\nDeveloper options:\n", "\nEntwickleroptionen:\n", True),
    ("Leading", " Vorne", True),
    ("Trailing ", "Hinten", True),
    ("tab\there", "Tab\thier", True),
    ("line\nbreak", "Zeilen umbruch", True),
    ("two  spaces", "zwei Leerzeichen", True),
    ("plain words", "schlichte Wörter", False),
    ("", "", False),
]


def spacing_catalogue(path):
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    for source, target, _ in SPACING:
        if source:
            catalogue.append(polib.POEntry(msgid=source, msgstr=target))
    catalogue.save(str(path))


def xliff_from_catalogue(tmp_path):
    spacing_catalogue(tmp_path / "s.po")
    out = tmp_path / "s.xlf"
    native.convert_interchange(str(tmp_path / "s.po"), str(out), "po", "xliff", mode="gettext")
    return out


def xliff_from_document(tmp_path):
    data = {f"u{n}": Data(source, target=target) for n, (source, target, _) in enumerate(SPACING)}
    out = tmp_path / "s.xlf"
    native.export_base_interchange(document(data), str(out), "xliff")
    return out


@pytest.mark.parametrize("write", [xliff_from_catalogue, xliff_from_document])
def test_xliff_preserves_white_space_exactly_where_a_reader_would_change_it(tmp_path, write):
    out = write(tmp_path)
    expected = [(s, t, keep) for s, t, keep in SPACING if s or write is xliff_from_document]
    units = ttk_xliff.xlifffile(out.read_bytes()).units
    assert [(u.source, u.target) for u in units] == [(s, t) for s, t, _ in expected]
    spaces = [u.xmlelement.get(f"{XML_NS}space") for u in units]
    assert spaces == ["preserve" if keep else None for _, _, keep in expected]


def test_a_recorded_xml_space_is_written_as_it_was(tmp_path):
    data = {"k": Data("two  spaces", target="x", extensions={"space": "default"})}
    out = tmp_path / "k.xlf"
    native.export_base_interchange(document(data), str(out), "xliff")
    unit = etree.parse(str(out)).find(".//{*}trans-unit")
    assert unit.get(f"{XML_NS}space") == "default"


def test_xliff_original_names_the_path_the_caller_gave(tmp_path):
    target = tmp_path / "out.xlf"
    native.export_base_po_interchange(catalogue_document(), str(target), "xliff")
    assert f'original="{target}"'.encode() in target.read_bytes()
    assert [p.name for p in tmp_path.iterdir()] == ["out.xlf"]  # no temporary file left


def test_flags_with_line_breaks_stay_on_the_flag_line(tmp_path):
    doc = document({"a": Data("a", target="b", extensions={"flags": 'x\nmsgid "y",z\r'})})
    export_po(doc, tmp_path / "f.po")
    assert_accepted(tmp_path / "f.po")
    assert polib.pofile(str(tmp_path / "f.po"))[0].flags == ["x", 'msgid "y"', "z"]


def test_array_keys_ending_in_an_index_are_not_merged(tmp_path):
    doc = document({"a[1]": Data("one", target="eins"), "a[2]": Data("two", target="zwei")})
    assert export_po(doc, tmp_path / "a.po") == 2
    assert_accepted(tmp_path / "a.po")
    assert [(e.msgid, e.msgstr) for e in polib.pofile(str(tmp_path / "a.po"))] == [
        ("one", "eins"),
        ("two", "zwei"),
    ]


@pytest.mark.parametrize(("mode", "msgid"), [("auto", "Hello"), ("msgid_as_id", "greeting")])
def test_the_mode_names_the_msgid_of_units_without_po_fields(tmp_path, mode, msgid):
    doc = document({"greeting": Data("Hello", target="Hallo")})
    export_po(doc, tmp_path / "m.po", mode)
    assert_accepted(tmp_path / "m.po")
    assert [e.msgid for e in polib.pofile(str(tmp_path / "m.po"))] == [msgid]


def test_an_empty_source_locale_is_written_as_und(tmp_path):
    doc = document({"u": Data("s", target="t")}, source="", extensions={"input_format": "po"})
    native.export_base_po_interchange(doc, str(tmp_path / "u.tmx"), "tmx")
    assert_accepted(tmp_path / "u.tmx")
    content = (tmp_path / "u.tmx").read_text()
    assert 'adminlang="und" srclang="und"' in content
    assert '<tuv xml:lang="und"><seg>s</seg>' in content


# --- declines ------------------------------------------------------------------------------

# Units the generic TMX/XLIFF writer cannot express: (name, unit, writes TMX, writes XLIFF).
UNIT_DECLINES = [
    ("plain", Data("s", target="t"), True, True),
    ("comment", Data("s", comments=[Comment("c")]), False, False),
    ("meta", Data("s", meta=Meta(max_length=3)), False, False),
    ("plural", Data("s", plural=Plural("p")), False, False),
    # Parts that no longer reproduce the text (an edited text) give way to the text itself, as
    # parts that do reproduce it are written.
    ("stale_parts", Data("s", tags=Tags(source_parts=[TextPart("x")])), False, True),
    ("text_parts", Data("s", tags=Tags(source_parts=[TextPart("s")])), False, True),
    ("context", Data("s", previous_context=AdjacentContext("p")), False, True),
    ("property_key", Data("s", extensions={"property.x": "1"}), False, False),
    (
        "target_comment",
        Data("s", targets={"de": TargetData("t", comments=[Comment("c")])}),
        False,
        False,
    ),
    ("control_character", Data("s\x01"), False, False),
]


@pytest.mark.parametrize(
    ("name", "unit", "tmx", "xliff"), UNIT_DECLINES, ids=[case[0] for case in UNIT_DECLINES]
)
def test_generic_export_declines_what_it_cannot_write(tmp_path, name, unit, tmx, xliff):
    for output_format, writes in (("tmx", tmx), ("xliff", xliff)):
        target = tmp_path / f"out.{output_format}"
        doc = document({"first": Data("ok"), "u": unit})
        result = native.export_base_interchange(doc, str(target), output_format)
        assert result == (2 if writes else None)
        # A late decline leaves nothing behind: the output is committed only when complete.
        assert target.exists() == writes
        if writes:
            assert_accepted(target)


# The generic export reads units in batches and writes each batch after reading it; these
# documents span several batches.
MANY = 1000


def test_generic_export_writes_every_unit_of_a_long_document_in_order(tmp_path):
    data = {f"u{i}": Data(f"s{i} & <{i}>", target=f"t{i}") for i in range(MANY)}
    for output_format, unit_tag, id_attribute in (
        ("tmx", "tu", "tuid"),
        ("xliff", "trans-unit", "id"),
    ):
        target = tmp_path / f"out.{output_format}"
        assert native.export_base_interchange(document(data), str(target), output_format) == MANY
        units = [e for e in etree.parse(str(target)).iter() if etree.QName(e).localname == unit_tag]
        assert [unit.get(id_attribute) for unit in units] == list(data)
        sources = [
            e.text
            for e in etree.parse(str(target)).iter()
            if etree.QName(e).localname in ("seg", "source")
        ]
        assert sources[:: 2 if output_format == "tmx" else 1] == [d.source for d in data.values()]


@pytest.mark.parametrize("late", [3, MANY - 3])
def test_generic_export_late_decline_or_failure_leaves_nothing(tmp_path, late):
    for bad, outcome in (
        (Data("s", comments=[Comment("c")]), None),
        (loose(Data("s"), status="bad"), ValueError),
    ):
        data = {f"u{i}": Data(f"s{i}") for i in range(MANY)}
        data[f"u{late}"] = bad
        target = tmp_path / "out.tmx"
        if outcome is None:
            assert native.export_base_interchange(document(data), str(target), "tmx") is None
        else:
            with pytest.raises(ValueError, match="invalid translation status"):
                native.export_base_interchange(document(data), str(target), "tmx")
        assert list(tmp_path.iterdir()) == []


def test_generic_export_reports_a_write_error_before_a_later_read_error(tmp_path):
    # A unit the writer refuses (a target without a document target locale in TMX) comes
    # before a unit that cannot be read, in the same batch: the writer's error is reported, as
    # when each unit was written as soon as it was read.
    data = {"a": Data("s"), "b": Data("s", target="t"), "c": loose(Data("s"), status="bad")}
    doc = document(data, target=None, targets=[])
    with pytest.raises(ValueError, match="TMX export requires a locale for the selected target"):
        native.export_base_interchange(doc, str(tmp_path / "out.tmx"), "tmx")
    assert list(tmp_path.iterdir()) == []


DOCUMENT_DECLINES = [
    ("two_target_locales", dict(target=None, targets=["de", "fr"])),
    ("xliff_without_target_locale", dict(target=None, targets=[])),
    ("no_source_locale", dict(source="")),
    ("control_character_in_header", dict(export_origin="\x01")),
]


@pytest.mark.parametrize(
    ("name", "fields"), DOCUMENT_DECLINES, ids=[c[0] for c in DOCUMENT_DECLINES]
)
def test_generic_export_declines_documents(tmp_path, name, fields):
    doc = document({"u": Data("s")}, **fields)
    assert native.export_base_interchange(doc, str(tmp_path / "x.xlf"), "xliff") is None
    assert not (tmp_path / "x.xlf").exists()


def test_office_documents_without_target_locale_export_to_xliff(tmp_path):
    doc = document({}, target=None, extensions={"input_format": "docx"})
    assert native.export_base_interchange(doc, str(tmp_path / "x.xlf"), "xliff") == 0
    assert b'datatype="plaintext"' in (tmp_path / "x.xlf").read_bytes()
    assert_accepted(tmp_path / "x.xlf")


def office_stream(items, **fields):
    doc = document({}, extensions={"input_format": "docx"}, **fields)
    return loose(doc, items=iter(items))


def test_office_stream_export(tmp_path):
    target = tmp_path / "o.xlf"
    items = [("p1", Data("Title", extensions={"data_type": "html"})), ("p2", Data("Body"))]
    assert native.export_stream_interchange(office_stream(items), str(target), "xliff") == 2
    assert_accepted(target)
    content = target.read_text()
    assert 'datatype="html"' in content and "<source>Body</source>" in content
    empty = tmp_path / "e.xlf"
    assert native.export_stream_interchange(office_stream([]), str(empty), "xliff") == 0
    assert 'datatype="plaintext"' in empty.read_text()
    assert native.export_stream_interchange(office_stream(items), str(target), "tmx") is None
    plain = loose(document({}), items=iter(items))
    assert native.export_stream_interchange(plain, str(tmp_path / "n.xlf"), "xliff") is None


@pytest.mark.parametrize(
    ("items", "message"),
    [
        ([["p", Data("s")]], "Office stream items must be (unit_id, Data) tuples"),
        ([("p", Data("s"), 1)], "Office stream items must be (unit_id, Data) tuples"),
        (
            [("p", Data("s")), ("q\n", Data("s", comments=[Comment("c")]))],
            'Office unit "q\\n" cannot be represented by the native XLIFF exporter',
        ),
        ([("p", Data("s\x01"))], 'Office unit "p" contains a character not permitted in XML 1.0'),
    ],
)
def test_office_stream_refusals(tmp_path, items, message):
    with pytest.raises(ValueError) as raised:
        native.export_stream_interchange(office_stream(items), str(tmp_path / "o.xlf"), "xliff")
    assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []


def test_po_exports_decline(tmp_path):
    many = loose(document({}, target=None, targets=["de", "fr"]), data="never read")
    assert export_po(many, tmp_path / "a.po") is None
    assert native.export_base_po_interchange(many, str(tmp_path / "a.tmx"), "tmx") is None
    for extensions in ({}, {"input_format": "PO"}):
        doc = document({"u": Data("s")}, extensions=extensions)
        assert native.export_base_po_interchange(doc, str(tmp_path / "a.tmx"), "tmx") is None
    assert list(tmp_path.iterdir()) == []


def test_header_unit_is_folded_for_po_and_kept_for_interchange(tmp_path):
    header = Data(
        "",
        target="Project-Id-Version: x\nLanguage: de\n",
        comments=[Comment("note", extensions=TRANSLATOR), Comment("dev", extensions=EXTRACTED)],
        extensions={"xliff_restype": "x-gettext-domain-header"},
    )
    data = {"header": header, "u": Data("s", target="t")}
    assert export_po(document(data), tmp_path / "h.po") == 1
    catalogue = polib.pofile(str(tmp_path / "h.po"))
    assert catalogue.metadata["Project-Id-Version"] == "x"
    assert catalogue.header == "note"
    doc = document(data, extensions={"input_format": "po"})
    assert native.export_base_po_interchange(doc, str(tmp_path / "h.tmx"), "tmx") == 2


# --- errors ---------------------------------------------------------------------------------

ERRORS = [
    (
        "mode",
        lambda p: native.export_base_po(document({}), p, "AUTO"),
        ValueError,
        "PO mode must be 'auto', 'gettext', 'source', or 'target_as_source', got \"AUTO\"",
    ),
    (
        "import_mode",
        lambda p: native.export_base_po_interchange(
            document({}, extensions={"input_format": "po", "po_import_mode": "x"}), p, "tmx"
        ),
        ValueError,
        "PO mode must be 'auto', 'gettext', 'source', or 'target_as_source', got \"x\"",
    ),
    (
        "format",
        lambda p: native.export_base_interchange(document({}), p, "xlf"),
        ValueError,
        "format_name must be 'tmx' or 'xliff', got \"xlf\"",
    ),
    (
        "po_format",
        lambda p: native.export_base_po_interchange(document({}), p, "TMX"),
        ValueError,
        "format_name must be 'tmx' or 'xliff', got \"TMX\"",
    ),
    (
        "data",
        lambda p: native.export_base_po(loose(document({}), data=[]), p),
        ValueError,
        "BaseStructure.data must be a dict",
    ),
    (
        "extensions",
        lambda p: native.export_base_po(loose(document({}), extensions=[]), p),
        ValueError,
        "extensions must be a dict",
    ),
    (
        "metadata",
        lambda p: native.export_base_po(
            document({}, extensions={"po_metadata_json": "{" + " " * 16777216 + "}"}), p
        ),
        ValueError,
        "PO metadata exceeds the 16777216-byte limit",
    ),
    (
        "xml_value",
        lambda p: native.export_base_po_interchange(
            document({}, extensions={"input_format": "po", "po_metadata_json": '{"X":"\\u0001"}'}),
            p,
            "xliff",
        ),
        ValueError,
        "PO metadata value contains U+0001, which is not permitted in XML 1.0",
    ),
    (
        "xml_msgstr",
        lambda p: native.export_base_po_interchange(
            document({"u": Data("s", target="a\x0bb")}, extensions={"input_format": "po"}), p, "tmx"
        ),
        ValueError,
        'PO msgstr of unit "u" contains U+000B, which is not permitted in XML 1.0',
    ),
    (
        "xml_header_comment",
        lambda p: native.export_base_po_interchange(
            document(
                {}, extensions={"input_format": "po", "po_header_translator_comments": "a\x01"}
            ),
            p,
            "xliff",
        ),
        ValueError,
        "PO entry field contains U+0001, which is not permitted in XML 1.0",
    ),
    (
        "xml_locale",
        lambda p: native.export_base_po_interchange(
            document({}, source="e\x02", extensions={"input_format": "po"}), p, "tmx"
        ),
        ValueError,
        "source locale contains U+0002, which is not permitted in XML 1.0",
    ),
    (
        "nul_path",
        lambda p: native.export_base_po(document({}), p + "\0x"),
        OSError,
        "file name contained an unexpected NUL byte",
    ),
    (
        "missing_directory",
        lambda p: native.export_base_po(document({}), p + "/missing/x.po"),
        OSError,
        "No such file or directory (os error 2)",
    ),
]


@pytest.mark.parametrize(("name", "call", "kind", "message"), ERRORS, ids=[e[0] for e in ERRORS])
def test_errors(tmp_path, name, call, kind, message):
    with pytest.raises(kind) as raised:
        call(str(tmp_path / "out"))
    assert raised.value.args[0].startswith(message)
    if kind is OSError:
        assert type(raised.value) is OSError
    assert list(tmp_path.iterdir()) == []  # nothing written, no temporary file left


def test_dictionary_changed_during_the_walk(tmp_path):
    data = {}

    class Growing:
        def __getattr__(self, name):
            data[len(data)] = None
            return getattr(Data("s"), name)

    data.update({"a": Growing(), "b": Data("t")})
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        export_po(document(data), tmp_path / "x.po")


def test_output_keeps_the_permission_bits_of_the_file_it_replaces(tmp_path):
    target = tmp_path / "a.po"
    target.write_text("old")
    os.chmod(target, 0o640)
    export_po(document({"u": Data("s")}), target)
    assert stat.S_IMODE(target.stat().st_mode) == 0o640
    assert 'msgid "s"' in target.read_text()


# --- materialize_po -------------------------------------------------------------------------

CATALOGUE = 'msgid ""\nmsgstr ""\n"Language: de\\n"\n\nmsgid "a"\nmsgstr "b"\n'


@pytest.mark.parametrize(("mode", "target"), [("auto", "b"), ("gettext", "b"), ("source", None)])
def test_materialize_po_reads_under_the_mode(tmp_path, mode, target):
    path = tmp_path / "c.po"
    path.write_text(CATALOGUE)
    doc = native.materialize_po(str(path), mode=mode)
    assert list(doc.data) == ["a"]
    assert doc.data["a"].target == target
    assert doc.extensions["input_format"] == "po"


def test_materialize_po_header_only_and_failures(tmp_path):
    path = tmp_path / "h.po"
    path.write_text('msgid ""\nmsgstr ""\n"Language: de\\n"\n')
    assert native.materialize_po(str(path)).data == {}
    with pytest.raises(ValueError, match="PO mode must be"):
        native.materialize_po(str(path), mode="AUTO")
    with pytest.raises(FileNotFoundError) as raised:
        native.materialize_po(str(tmp_path / "missing.po"))
    assert raised.value.filename == str(tmp_path / "missing.po")
    with pytest.raises(TypeError):
        native.materialize_po(str(path), source_locale=1)
