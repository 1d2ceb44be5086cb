"""convert_interchange: PO, TMX and XLIFF converted natively, checked by the gettext tools,
polib and lxml rather than by values computed the converter's way."""

import shutil
import subprocess
from pathlib import Path

import polib
import pytest
from gettext_judge import refused_units
from lxml import etree

from pavix import _nativeformat as native

SAMPLE = Path(__file__).resolve().parents[2] / "demo" / "sample.de.po"
TMX_NS = ""
XLIFF_NS = "{urn:oasis:names:tc:xliff:document:1.2}"


def write(path, text):
    path.write_text(text, encoding="utf-8")
    return path


def tmx(units, *, header_attrs='srclang="en" tgtlang="de"', header_body=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?><tmx version="1.4">'
        f'<header creationtool="t" segtype="sentence" o-tmf="x" adminlang="en" datatype="text" '
        f"{header_attrs}>{header_body}</header><body>{units}</body></tmx>"
    )


def tu(tuid, source, target=None, extra="", src="en"):
    variants = f'<tuv xml:lang="{src}"><seg>{source}</seg></tuv>'
    if target is not None:
        variants += f'<tuv xml:lang="de"><seg>{target}</seg></tuv>'
    return f'<tu tuid="{tuid}">{extra}{variants}</tu>'


def xliff(units, *, file_attrs='source-language="en" target-language="de"', header=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">'
        f'<file original="f" datatype="plaintext" {file_attrs}><header>{header}</header>'
        f"<body>{units}</body></file></xliff>"
    )


def msgfmt_check(path):
    result = subprocess.run(
        [shutil.which("msgfmt"), "-c", "-o", "/dev/null", str(path)],
        capture_output=True,
        text=True,
        check=False,
    )
    assert result.returncode == 0, result.stderr


def msgfmt_accepts(path):
    checked = [shutil.which("msgfmt"), "-c", "-o", "/dev/null", str(path)]
    return subprocess.run(checked, capture_output=True, check=False).returncode == 0


def msgcmp_equivalent(a, b):
    for definitions, references in ((a, b), (b, a)):
        result = subprocess.run(
            [
                shutil.which("msgcmp"),
                "--use-fuzzy",
                "--use-untranslated",
                str(definitions),
                str(references),
            ],
            capture_output=True,
            text=True,
            check=False,
        )
        assert result.returncode == 0, result.stderr


def entry_view(entry):
    return (
        entry.msgctxt,
        entry.msgid,
        entry.msgid_plural,
        entry.msgstr,
        dict(entry.msgstr_plural),
        sorted(entry.flags),
        entry.tcomment,
        entry.comment,
        entry.occurrences,
        entry.previous_msgid,
    )


def live_entries(path):
    return [entry_view(e) for e in polib.pofile(str(path)) if not e.obsolete]


def leftovers(folder, *expected):
    return sorted(p.name for p in folder.iterdir() if p.name not in expected)


# --- dispatch and arguments ---------------------------------------------------------------


@pytest.mark.parametrize(
    ("input_format", "output_format", "mode", "message"),
    [
        ("po", "xliff", "full", "PO mode must be 'auto', 'gettext', 'source', or "),
        ("po", "TMX", "gettext", "format_name must be 'tmx' or 'xliff', got \"TMX\""),
        ("PO", "po", "full", "format_name must be 'tmx' or 'xliff', got \"PO\""),
        ("tmx", "po", "Full", "mode must be 'full', 'text', or 'text_status', got \"Full\""),
        ("tmx", "xlf", "bad", "format_name must be 'tmx' or 'xliff', got \"xlf\""),
        ("tmx", "xliff", "bad", "mode must be 'full', 'text', or 'text_status', got \"bad\""),
        ("x", "y", "bad", "format_name must be 'tmx' or 'xliff', got \"x\""),
    ],
)
def test_format_and_mode_errors_come_before_any_file_is_opened(
    tmp_path, input_format, output_format, mode, message
):
    with pytest.raises(ValueError) as caught:
        native.convert_interchange(
            str(tmp_path / "missing"), str(tmp_path / "out"), input_format, output_format, mode=mode
        )
    assert str(caught.value).startswith(message)
    assert leftovers(tmp_path) == []


def test_po_to_po_is_declined_whatever_the_mode(tmp_path):
    result = native.convert_interchange(
        str(tmp_path / "missing.po"), str(tmp_path / "out.po"), "po", "po", mode="nonsense"
    )
    assert result is None
    assert leftovers(tmp_path) == []


@pytest.mark.parametrize(
    ("name", "value"),
    [
        ("source_path", 1),
        ("target_path", b"x"),
        ("input_format", None),
        ("output_format", 3.0),
        ("source_language", 1),
        ("target_language", ["de"]),
        ("mode", None),
        ("copy_if_same", None),
        ("copy_if_same", 1),
    ],
)
def test_wrong_argument_types_name_the_argument(tmp_path, name, value):
    arguments = {
        "source_path": str(tmp_path / "a.tmx"),
        "target_path": str(tmp_path / "b.tmx"),
        "input_format": "tmx",
        "output_format": "tmx",
    }
    arguments[name] = value
    with pytest.raises(TypeError, match=f"^{name}: "):
        native.convert_interchange(**arguments)


# --- PO to TMX / XLIFF and back -----------------------------------------------------------


@pytest.mark.parametrize("output_format", ["xliff", "tmx"])
def test_sample_catalogue_survives_the_round_trip(tmp_path, output_format):
    middle = tmp_path / f"sample.{output_format}"
    back = tmp_path / "back.po"
    catalogue = polib.pofile(str(SAMPLE))
    live = [e for e in catalogue if not e.obsolete and e.msgid]
    forms = sum(max(1, len(e.msgstr_plural)) for e in live)
    assert (
        native.convert_interchange(str(SAMPLE), str(middle), "po", output_format, mode="gettext")
        == forms
    )
    etree.parse(str(middle))  # well-formed
    assert native.convert_interchange(str(middle), str(back), output_format, "po") == len(live)
    msgfmt_check(back)
    msgcmp_equivalent(SAMPLE, back)
    assert live_entries(back) == live_entries(SAMPLE)
    restored = polib.pofile(str(back))
    assert restored.metadata == catalogue.metadata
    assert restored.header == catalogue.header


NO_FORM_COUNT = (
    'msgid ""\nmsgstr ""\n"Language: de\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
    '"Plural-Forms: nplurals=0; plural=0;\\n"\n\n'
    'msgid "file"\nmsgstr "Datei"\n\n'
    'msgid "%d byte"\nmsgid_plural "%d bytes"\nmsgstr[0] "%d Byte"\nmsgstr[1] "%d Bytes"\n\n'
    'msgctxt "disk"\nmsgid "%d file"\nmsgid_plural "%d files"\n'
    'msgstr[0] "%d Datei"\nmsgstr[1] "%d Dateien"\nmsgstr[2] "%d Dateien!"\n'
)


@pytest.mark.parametrize("route", ["export_base_po", "xliff", "tmx"])
def test_a_catalogue_naming_no_plural_forms_is_refused_at_its_header(tmp_path, route):
    # nplurals=0 names no count at all: msgfmt -c refuses the header itself, plural
    # messages or not, and no catalogue with it is written.
    source = write(tmp_path / "zero.po", NO_FORM_COUNT)
    assert not msgfmt_accepts(source)
    back = tmp_path / "back.po"
    with pytest.raises(ValueError, match=f'^nothing was written to "{back}": ') as raised:
        if route == "export_base_po":
            native.export_base_po(native.materialize_po(str(source)), str(back), "auto")
        else:
            middle = tmp_path / f"zero.{route}"
            native.export_base_po_interchange(
                native.materialize_po(str(source)), str(middle), route
            )
            native.convert_interchange(str(middle), str(back), route, "po")
    assert "msgfmt -c would refuse the Plural-Forms of its header" in str(raised.value)
    assert not back.exists()


# A gettext domain header that counts two plural forms, which a translated plural message
# needs.
HEADER_UNIT = (
    '<trans-unit id="h" restype="x-gettext-domain-header"><source></source>'
    "<target>Plural-Forms: nplurals=2; plural=(n != 1);\n</target></trans-unit>"
)
PLURAL_GROUP = (
    '<group restype="{restype}" id="m">'
    '<trans-unit id="m[0]"><source>%d file</source><target>%d Datei</target></trans-unit>'
    '<trans-unit id="m[1]"><source>%d files</source><target>%d Dateien</target></trans-unit>'
    "</group>"
)


@pytest.mark.parametrize(
    ("restype", "expected"),
    [
        (
            "x-gettext-plurals",
            [(None, "%d file", "%d files", "", {0: "%d Datei", 1: "%d Dateien"})],
        ),
        # Any other group leaves ids that end in "[N]" as they are.
        (
            "x-other",
            [(None, "%d file", "", "%d Datei", {}), (None, "%d files", "", "%d Dateien", {})],
        ),
    ],
)
def test_a_gettext_plural_group_without_po_properties_is_one_entry(tmp_path, restype, expected):
    source = write(tmp_path / "g.xlf", xliff(HEADER_UNIT + PLURAL_GROUP.format(restype=restype)))
    back = tmp_path / "g.po"
    assert native.convert_interchange(str(source), str(back), "xliff", "po") == len(expected)
    entries = [e for e in polib.pofile(str(back)) if e.msgid]
    found = [(e.msgctxt, e.msgid, e.msgid_plural, e.msgstr, dict(e.msgstr_plural)) for e in entries]
    assert found == expected


def test_po_to_xliff_writes_units_polib_can_match(tmp_path):
    out = tmp_path / "sample.xlf"
    native.convert_interchange(str(SAMPLE), str(out), "po", "xliff", mode="gettext")
    tree = etree.parse(str(out))
    units = tree.findall(f".//{XLIFF_NS}trans-unit")
    sources = [u.findtext(f"{XLIFF_NS}source") for u in units]
    expected = []
    for entry in polib.pofile(str(SAMPLE)):
        if entry.obsolete:
            continue
        expected.append(entry.msgid)
        if entry.msgid_plural:
            expected.append(entry.msgid_plural)
    assert sources == expected
    assert tree.find(f".//{XLIFF_NS}file").get("original") == str(SAMPLE)


def test_po_source_mode_writes_no_targets(tmp_path):
    out = tmp_path / "sample.tmx"
    native.convert_interchange(str(SAMPLE), str(out), "po", "tmx", mode="source")
    tree = etree.parse(str(out))
    assert {tuv.get("{http://www.w3.org/XML/1998/namespace}lang") for tuv in tree.iter("tuv")} == {
        "und"
    }


def test_header_only_catalogue_gives_a_document_without_units(tmp_path):
    po = write(
        tmp_path / "h.po",
        'msgid ""\nmsgstr "Language: de\\n"\n\n#~ msgid "gone"\n#~ msgstr "weg"\n',
    )
    out = tmp_path / "h.xlf"
    assert native.convert_interchange(str(po), str(out), "po", "xliff", mode="gettext") == 0
    assert etree.parse(str(out)).findall(f".//{XLIFF_NS}trans-unit") == []


def test_control_character_in_the_header_is_refused_before_output(tmp_path):
    po = write(tmp_path / "c.po", 'msgid ""\nmsgstr "X-Note: a\\bb\\n"\n\nmsgid "a"\nmsgstr "b"\n')
    with pytest.raises(ValueError, match="PO metadata value contains U\\+0008"):
        native.convert_interchange(str(po), str(tmp_path / "c.tmx"), "po", "tmx", mode="gettext")
    assert leftovers(tmp_path, "c.po") == []


def test_control_character_in_an_entry_leaves_no_output(tmp_path):
    po = write(tmp_path / "c.po", 'msgid "a"\nmsgstr "b"\n\nmsgid "x\\ay"\nmsgstr "z"\n')
    refused = r'PO msgid of unit "x\\u\{7\}y" in ".*c\.po" contains U\+0007'
    with pytest.raises(ValueError, match=refused):
        native.convert_interchange(str(po), str(tmp_path / "c.xlf"), "po", "xliff", mode="gettext")
    assert leftovers(tmp_path, "c.po") == []


def trans_unit(unit_id, source):
    return f'<trans-unit id="{unit_id}"><source>{source}</source></trans-unit>'


@pytest.mark.parametrize(
    ("name", "output_format", "seg", "message"),
    [
        ("c.tmx", "po", "x&#1;", "XML character reference contains character U+0001"),
        ("c.tmx", "tmx", "x&#1;", "XML character reference contains character U+0001"),
        ("c.tmx", "po", "x&nbsp;", "unresolved XML entity reference: &nbsp;"),
        ("c.xlf", "po", "x\x02", "XML text contains character U+0002"),
        ("c.xlf", "xliff", "x&bogus;", "unresolved XML entity reference: &bogus;"),
    ],
)
def test_an_xml_error_names_file_byte_and_unit(tmp_path, name, output_format, seg, message):
    if name.endswith(".tmx"):
        text = tmx(tu("a", "fine", "gut") + "\n" + tu("b", seg, "y"))
    else:
        text = xliff(trans_unit("a", "fine") + "\n" + trans_unit("b", seg))
    source = write(tmp_path / name, text)
    input_format = "tmx" if name.endswith(".tmx") else "xliff"
    with pytest.raises(ValueError) as raised:
        native.convert_interchange(
            str(source), str(tmp_path / f"out.{output_format}"), input_format, output_format
        )
    assert str(raised.value).startswith(message)
    (note,) = raised.value.__notes__
    prefix, _, rest = note.partition(": at byte ")
    assert prefix == str(source)
    byte, _, unit = rest.partition(", in translation unit ")
    assert unit == '"b"'
    # The byte lies inside the second unit's markup.
    start = text.encode().index(b'"b"')
    assert start < int(byte) < len(text.encode())


# --- TMX / XLIFF to PO --------------------------------------------------------------------


def convert_to_po(tmp_path, name, text, **options):
    source = write(tmp_path / name, text)
    out = tmp_path / "out.po"
    fmt = "tmx" if name.endswith(".tmx") else "xliff"
    count = native.convert_interchange(str(source), str(out), fmt, "po", **options)
    return count, out


def test_tmx_without_units_gives_the_header_only(tmp_path):
    count, out = convert_to_po(tmp_path, "e.tmx", tmx(""))
    assert count == 0
    catalogue = polib.pofile(str(out))
    assert list(catalogue) == []
    assert catalogue.metadata == {
        "Content-Type": "text/plain; charset=UTF-8",
        "Content-Transfer-Encoding": "8bit",
        "Language": "de",
    }
    msgfmt_check(out)


@pytest.mark.parametrize(
    ("ids", "sources", "entries"),
    [
        (["a", "b", "a"], ["x", "y", "z"], [("x", None), ("y", None), ("z", None)]),
        (
            ["a", "b", "c"],
            ["same", "other", "same"],
            [("same", None), ("other", None), ("same", "c")],
        ),
        (["a", "b"], ["same", "same"], [("same", None), ("same", "b")]),
        (["a", "b"], ["", "x"], [("", "a"), ("x", None)]),
    ],
)
def test_repeated_messages_get_a_context_from_their_unit_id(tmp_path, ids, sources, entries):
    units = "".join(tu(i, s, s.upper()) for i, s in zip(ids, sources, strict=True))
    count, out = convert_to_po(tmp_path, "m.tmx", tmx(units))
    assert count == len(entries)
    assert [(e.msgid, e.msgctxt) for e in polib.pofile(str(out))] == entries
    msgfmt_check(out)


def test_same_id_in_consecutive_units_is_one_entry(tmp_path):
    units = xliff(
        '<trans-unit id="a"><source>one</source><target>eins</target></trans-unit>'
        '<trans-unit id="a"><source>two</source><target>zwei</target></trans-unit>'
        '<trans-unit id="b"><source>three</source></trans-unit>'
    )
    count, out = convert_to_po(tmp_path, "s.xlf", units)
    # The reader makes the second id unique, so only PO properties could join them.
    assert [(e.msgid, e.msgstr) for e in polib.pofile(str(out))] == [
        ("one", "eins"),
        ("two", "zwei"),
        ("three", ""),
    ]
    assert count == 3


def prop(kind, text):
    return f'<prop type="{kind}">{text}</prop>'


def test_index_suffix_alone_does_not_make_plural_forms(tmp_path):
    # Ids of other formats end in "[N]" too (array keys); without PO fields they stay apart.
    units = tu("a[0]", "one", "eins") + tu("a[1]", "two", "zwei")
    _, out = convert_to_po(tmp_path, "p.tmx", tmx(units))
    assert [(e.msgid, e.msgid_plural, e.msgstr) for e in polib.pofile(str(out))] == [
        ("one", "", "eins"),
        ("two", "", "zwei"),
    ]


def test_index_suffix_groups_units_with_po_fields(tmp_path):
    units = tu("a[0]", "one", "eins", prop("x-po-msgid", "one")) + tu(
        "a[1]", "two", "zwei", prop("x-po-msgid", "one")
    )
    header = prop("x-po-metadata-json", '{"Plural-Forms":"nplurals=2; plural=(n != 1);"}')
    count, out = convert_to_po(tmp_path, "p.tmx", tmx(units, header_body=header))
    [entry] = polib.pofile(str(out))
    assert count == 1
    assert (entry.msgid, entry.msgid_plural, entry.msgstr_plural) == (
        "one",
        "two",
        {0: "eins", 1: "zwei"},
    )


def test_entry_and_plural_index_fold_forms_into_one_entry(tmp_path):
    common = prop("x-po-entry-index", "7")
    first = tu(
        "u1",
        "%d file",
        "%d Datei",
        common
        + prop("x-po-plural-index", "0")
        + prop("x-po-msgid", "%d file")
        + prop("x-po-msgid-plural", "%d files")
        + prop("x-po-flags", "c-format, , c-format"),
    )
    second = tu("u2", "%d files", "%d Dateien", common + prop("x-po-plural-index", "+1"))
    header = prop("x-po-metadata-json", '{"Plural-Forms":"nplurals=2; plural=(n != 1);"}')
    # An empty form past the header's count holds no translation: it is left out.
    third = tu("u3", "ignored", "", common + prop("x-po-plural-index", "2"))
    count, out = convert_to_po(tmp_path, "f.tmx", tmx(first + second + third, header_body=header))
    assert count == 1
    [entry] = polib.pofile(str(out))
    assert (entry.msgid, entry.msgid_plural) == ("%d file", "%d files")
    assert entry.msgstr_plural == {0: "%d Datei", 1: "%d Dateien"}
    assert entry.flags == ["c-format", "c-format"]
    msgfmt_check(out)


@pytest.mark.parametrize("form", ["", "Äpfel"])
def test_out_of_range_form_can_still_name_the_plural(tmp_path, form):
    header = prop("x-po-metadata-json", '{"Plural-Forms":"nplurals=1; plural=0;"}')
    units = tu("x", "apple", "Apfel", prop("x-po-msgid", "apple")) + tu(
        "x[1]", "apples", form, prop("x-po-msgid", "apple")
    )
    if form:
        # A translated form past the count is no form msgfmt takes: refused, not dropped.
        with pytest.raises(ValueError, match="msgstr.1. is past the nplurals=1") as raised:
            convert_to_po(tmp_path, "o.tmx", tmx(units, header_body=header))
        assert refused_units(raised.value) == ["x[1]"]
        assert not (tmp_path / "out.po").exists()
        return
    _, out = convert_to_po(tmp_path, "o.tmx", tmx(units, header_body=header))
    [entry] = polib.pofile(str(out))
    # The singular translation stays, as the one form the header allows.
    assert (entry.msgid, entry.msgid_plural, entry.msgstr_plural) == (
        "apple",
        "apples",
        {0: "Apfel"},
    )
    msgfmt_check(out)


@pytest.mark.parametrize(
    ("status_markup", "flags"),
    [
        (prop("x-status", "rejected"), ["c-format", "fuzzy"]),
        (prop("x-status", "draft"), ["c-format", "fuzzy"]),
        (prop("x-status", "translated"), ["c-format"]),
    ],
)
def test_draft_and_rejected_units_become_fuzzy(tmp_path, status_markup, flags):
    units = tu("s", "%s saved", "%s gesichert", status_markup + prop("x-po-flags", "c-format"))
    _, out = convert_to_po(tmp_path, "st.tmx", tmx(units))
    assert polib.pofile(str(out))[0].flags == flags


def test_unit_id_property_travels_as_marker_comment(tmp_path):
    units = tu(
        "t", "Hi", "Hallo", prop("x-pavix-unit-id", "app.greeting") + "<note>said first</note>"
    )
    _, out = convert_to_po(tmp_path, "id.tmx", tmx(units))
    entry = polib.pofile(str(out))[0]
    marker = "pavix-unit-id-v1:" + b"app.greeting".hex()
    assert entry.comment.split("\n") == ["said first", marker]


@pytest.mark.parametrize(
    ("markup", "view"),
    [
        (prop("x-po-msgctxt", ""), ("", "src")),
        ('<prop type="x-po-msgctxt"/>', ("", "src")),
        (prop("x-po-msgid", "first") + prop("x-po-msgid", "second"), (None, "second")),
        (prop(" X-PO-MsgCtxt ", "ctx"), ("ctx", "src")),
        (prop("x-context", "ctx2"), ("ctx2", "src")),
        (prop("x-po-msgid", "a&#x41;&amp;<![CDATA[<b>]]>"), (None, "aA&<b>")),
    ],
)
def test_po_properties_read_from_unit_markup(tmp_path, markup, view):
    _, out = convert_to_po(tmp_path, "pp.tmx", tmx(tu("u", "src", "ziel", markup)))
    entry = polib.pofile(str(out))[0]
    assert (entry.msgctxt, entry.msgid) == view


def test_note_equal_to_a_translator_comment_is_not_repeated(tmp_path):
    after = prop("x-po-translator-comment", "hi") + "<note>hi</note>"
    before = "<note>hi</note>" + prop("x-po-translator-comment", "hi")
    _, out = convert_to_po(
        tmp_path, "n.tmx", tmx(tu("a", "one", "x", after) + tu("b", "two", "y", before))
    )
    first, second = polib.pofile(str(out))
    assert (first.tcomment, first.comment) == ("hi", "")
    assert (second.tcomment, second.comment) == ("hi", "hi")


def test_xliff_context_sets_the_message_context(tmp_path):
    unit = (
        '<trans-unit id="1"><source>Open</source><target>Öffnen</target>'
        '<context-group><context context-type="x-po-msgctxt">menu</context></context-group>'
        '<note from="po-translator">for menus</note><note from="developer">auto</note>'
        "</trans-unit>"
    )
    _, out = convert_to_po(tmp_path, "c.xlf", xliff(unit))
    entry = polib.pofile(str(out))[0]
    assert (entry.msgctxt, entry.msgid, entry.tcomment, entry.comment) == (
        "menu",
        "Open",
        "for menus",
        "auto",
    )


def test_xliff_header_properties_give_fields_and_comments(tmp_path):
    header = (
        '<prop-group name="h"><prop prop-type="x-po-metadata-json">'
        '{"Project-Id-Version":"demo 1","Language":"fr"}</prop>'
        '<prop prop-type="X-PO-HEADER-FLAGS">fuzzy</prop></prop-group>'
    )
    units = '<trans-unit id="1"><source>a</source><target>b</target></trans-unit>'
    units += '<trans-unit id="2"><source>c</source></trans-unit>'
    text = xliff(units, header=header).replace(
        "</body>", '</body><header><prop prop-type="x-po-header-flags">late</prop></header>'
    )
    _, out = convert_to_po(tmp_path, "h.xlf", text)
    header_text = out.read_text(encoding="utf-8").split("\n\n")[0]
    assert header_text.splitlines()[0] == "#, fuzzy"
    catalogue = polib.pofile(str(out))
    assert list(catalogue.metadata.items()) == [
        ("Language", "de"),
        ("Project-Id-Version", "demo 1"),
        ("Content-Type", "text/plain; charset=UTF-8"),
        ("Content-Transfer-Encoding", "8bit"),
    ]


def test_tmx_header_comment_property_keeps_a_final_empty_line(tmp_path):
    body = prop("x-po-header-translator-comments", "Team\n")
    _, out = convert_to_po(tmp_path, "t.tmx", tmx("", header_body=body))
    assert out.read_text(encoding="utf-8").startswith("# Team\n# \nmsgid")


def test_tmx_with_both_languages_given_ignores_header_properties(tmp_path):
    body = prop("x-po-metadata-json", '{"Project-Id-Version":"x"}')
    count, out = convert_to_po(
        tmp_path,
        "l.tmx",
        tmx(tu("a", "s", "t"), header_body=body),
        source_language="en",
        target_language="de_DE",
    )
    catalogue = polib.pofile(str(out))
    assert "Project-Id-Version" not in catalogue.metadata
    assert catalogue.metadata["Language"] == "de-DE"


def test_invalid_metadata_json_fails_before_the_target_is_touched(tmp_path):
    (tmp_path / "out.po").write_text("old", encoding="utf-8")
    with pytest.raises(ValueError, match="^invalid PO metadata JSON: "):
        convert_to_po(
            tmp_path, "j.tmx", tmx(tu("a", "s", "t"), header_body=prop("x-po-metadata-json", ""))
        )
    assert (tmp_path / "out.po").read_text(encoding="utf-8") == "old"
    assert leftovers(tmp_path, "out.po", "j.tmx") == []


@pytest.mark.parametrize(("mode", "entries"), [("full", 0), ("text", 1)])
def test_gettext_domain_header_unit(tmp_path, mode, entries):
    unit = (
        '<trans-unit id="h" restype="x-gettext-domain-header"><source></source>'
        "<target>Project-Id-Version: demo 2\nPlural-Forms: nplurals=2; plural=(n != 1);\n"
        "</target></trans-unit>"
    )
    count, out = convert_to_po(tmp_path, "g.xlf", xliff(unit), mode=mode)
    assert count == entries
    metadata = polib.pofile(str(out)).metadata
    if mode == "full":
        assert list(metadata) == [
            "Project-Id-Version",
            "Plural-Forms",
            "Content-Type",
            "Content-Transfer-Encoding",
            "Language",
        ]
    else:
        assert "Project-Id-Version" not in metadata
    msgfmt_check(out)


def test_header_unit_after_the_first_entry_changes_nothing(tmp_path):
    units = (
        '<trans-unit id="a"><source>a</source><target>b</target></trans-unit>'
        '<trans-unit id="h" restype="x-gettext-domain-header"><source>X-Late: yes</source>'
        "</trans-unit>"
    )
    count, out = convert_to_po(tmp_path, "g.xlf", xliff(units))
    assert count == 1
    assert "X-Late" not in polib.pofile(str(out)).metadata


def test_several_targets_without_a_target_locale_fail(tmp_path):
    text = tmx(
        '<tu tuid="a"><tuv xml:lang="en"><seg>s</seg></tuv><tuv xml:lang="de"><seg>d</seg></tuv>'
        '<tuv xml:lang="fr"><seg>f</seg></tuv></tu>',
        header_attrs='srclang="en"',
    )
    with pytest.raises(ValueError, match='^translation unit "a" has multiple targets; select a'):
        convert_to_po(tmp_path, "m.tmx", text)
    _, out = convert_to_po(tmp_path, "m.tmx", text, target_language="fr")
    assert polib.pofile(str(out))[0].msgstr == "f"


def test_failure_midway_leaves_no_output_and_no_temporary_file(tmp_path):
    units = "".join(tu(f"u{i}", f"text {i}", f"Text {i}") for i in range(600))
    broken = tmx(units).replace(
        "</body>", "<tu tuid='bad'><tuv xml:lang='en'><seg>x</tuv></tu></body>"
    )
    for output_format, name in (("po", "out.po"), ("xliff", "out.xlf"), ("tmx", "out.tmx")):
        source = write(tmp_path / "broken.tmx", broken)
        with pytest.raises(ValueError, match="^invalid XML: "):
            native.convert_interchange(str(source), str(tmp_path / name), "tmx", output_format)
        assert leftovers(tmp_path, "broken.tmx") == []


def test_po_input_failure_midway_leaves_no_output(tmp_path):
    entries = "".join(f'msgid "m{i}"\nmsgstr "t{i}"\n\n' for i in range(500))
    po = write(tmp_path / "bad.po", entries + 'msgid "broken\n')
    with pytest.raises(ValueError):
        native.convert_interchange(str(po), str(tmp_path / "o.xlf"), "po", "xliff", mode="gettext")
    assert leftovers(tmp_path, "bad.po") == []


# --- TMX / XLIFF to TMX / XLIFF -----------------------------------------------------------

PLAIN_TMX = tmx(
    tu("a", "Hello", "Hallo", src="en-US") + tu("b", "Bye", "Tschüss", src="en-US"),
    header_attrs='srclang="en-US"',
)


@pytest.mark.parametrize(
    ("languages", "copied"),
    [
        ({}, True),
        ({"source_language": "en_US", "target_language": "de"}, True),
        ({"source_language": "en_US", "target_language": "fr"}, False),
        ({"source_language": "en_US"}, False),
    ],
)
def test_copy_shortcut(tmp_path, languages, copied):
    source = write(tmp_path / "c.tmx", PLAIN_TMX)
    out = tmp_path / "copy.tmx"
    count = native.convert_interchange(
        str(source), str(out), "tmx", "tmx", copy_if_same=True, **languages
    )
    assert (out.read_bytes() == source.read_bytes()) is copied
    assert count == 2


def test_without_copy_flag_the_file_is_rewritten(tmp_path):
    source = write(tmp_path / "c.tmx", PLAIN_TMX)
    out = tmp_path / "same.tmx"
    assert native.convert_interchange(str(source), str(out), "tmx", "tmx") == 2
    assert out.read_bytes() != source.read_bytes()
    assert [seg.text for seg in etree.parse(str(out)).iter("seg")] == [
        "Hello",
        "Hallo",
        "Bye",
        "Tschüss",
    ]


def test_tmx_to_xliff_keeps_sources_and_targets(tmp_path):
    source = write(tmp_path / "c.tmx", tmx(tu("a", "Hello", "Hallo") + tu("b", "Bye", "Tschüss")))
    out = tmp_path / "c.xlf"
    assert native.convert_interchange(str(source), str(out), "tmx", "xliff") == 2
    tree = etree.parse(str(out))
    pairs = [
        (u.get("id"), u.findtext(f"{XLIFF_NS}source"), u.findtext(f"{XLIFF_NS}target"))
        for u in tree.iter(f"{XLIFF_NS}trans-unit")
    ]
    assert pairs == [("a", "Hello", "Hallo"), ("b", "Bye", "Tschüss")]
    assert tree.find(f"{XLIFF_NS}file").get("datatype") == "plaintext"


def test_tmx_units_without_tuid_get_distinct_xliff_ids(tmp_path):
    units = tu("", "Hello", "Hallo") + tu("", "Bye", "Tschüss")
    source = write(tmp_path / "c.tmx", tmx(units.replace(' tuid=""', "")))
    out = tmp_path / "c.xlf"
    assert native.convert_interchange(str(source), str(out), "tmx", "xliff") == 2
    ids = [u.get("id") for u in etree.parse(str(out)).iter(f"{XLIFF_NS}trans-unit")]
    assert all(ids) and len(set(ids)) == 2
    reread = native.Reader(str(out), "xliff").read_batch()
    assert [record[2] for record in reread] == ["Hello", "Bye"]


def test_xliff_to_xliff_keeps_the_data_type_of_the_first_file(tmp_path):
    text = xliff('<trans-unit id="1"><source>a</source><target>b</target></trans-unit>').replace(
        'datatype="plaintext"', 'datatype="html"'
    )
    source = write(tmp_path / "d.xlf", text)
    out = tmp_path / "e.xlf"
    assert native.convert_interchange(str(source), str(out), "xliff", "xliff") == 1
    assert etree.parse(str(out)).find(f"{XLIFF_NS}file").get("datatype") == "html"


@pytest.mark.parametrize(
    ("name", "text", "output_format"),
    [
        (
            "n.xlf",
            xliff('<trans-unit id="1"><source>a</source></trans-unit>', file_attrs=""),
            "xliff",
        ),
        ("t.tmx", tmx("", header_attrs='srclang="en"'), "xliff"),
        ("x.tmx", tmx(tu("a", "s", "t") + tu("b", "s", "t", "<note>n</note>")), "tmx"),
        (
            "m.tmx",
            tmx(
                tu("a", "s", "t") + '<tu tuid="b"><tuv xml:lang="en"><seg>s</seg></tuv>'
                '<tuv xml:lang="fr"><seg>f</seg></tuv></tu>'
            ),
            "tmx",
        ),
    ],
    ids=["no-source-locale", "no-target-locale", "complex-unit", "second-target-locale"],
)
def test_declines_leave_no_output(tmp_path, name, text, output_format):
    source = write(tmp_path / name, text)
    out = tmp_path / ("out." + output_format)
    assert (
        native.convert_interchange(
            str(source), str(out), name.split(".")[1].replace("xlf", "xliff"), output_format
        )
        is None
    )
    assert leftovers(tmp_path, name) == []


def test_tmx_to_tmx_without_target_locale_converts(tmp_path):
    source = write(tmp_path / "t.tmx", tmx(tu("a", "s"), header_attrs='srclang="en"'))
    assert native.convert_interchange(str(source), str(tmp_path / "o.tmx"), "tmx", "tmx") == 1


def test_missing_source_is_named(tmp_path):
    missing = str(tmp_path / "nope.tmx")
    with pytest.raises(FileNotFoundError) as caught:
        native.convert_interchange(missing, str(tmp_path / "o.po"), "tmx", "po")
    assert caught.value.filename == missing
    assert "(os error 2)" in str(caught.value)


def test_unwritable_target_is_a_plain_os_error(tmp_path):
    source = write(tmp_path / "c.tmx", PLAIN_TMX)
    with pytest.raises(OSError) as caught:
        native.convert_interchange(str(source), str(tmp_path / "no" / "o.po"), "tmx", "po")
    assert type(caught.value) is OSError


@pytest.mark.parametrize(
    ("name", "text", "languages"),
    [
        # XLIFF input keeps an empty translation; TMX input leaves an empty variant out.
        (
            "e.xlf",
            xliff('<trans-unit id="a"><source>s</source><target></target></trans-unit>'),
            ["en", "de"],
        ),
        ("e.tmx", tmx(tu("a", "s", "")), ["en"]),
    ],
)
def test_empty_targets_in_tmx_output(tmp_path, name, text, languages):
    source = write(tmp_path / name, text)
    out = tmp_path / "o.tmx"
    input_format = "xliff" if name.endswith(".xlf") else "tmx"
    assert native.convert_interchange(str(source), str(out), input_format, "tmx") == 1
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    assert [tuv.get(lang) for tuv in etree.parse(str(out)).iter("tuv")] == languages


def test_copy_reads_the_whole_file_with_every_check(tmp_path):
    # A comment holding a character XML 1.0 forbids passes the plain reading, not the copy's.
    text = PLAIN_TMX.replace("<body>", "<body><!-- \x01 -->")
    source = write(tmp_path / "c.tmx", text)
    assert native.convert_interchange(str(source), str(tmp_path / "plain.tmx"), "tmx", "tmx") == 2
    with pytest.raises(ValueError, match="U\\+0001"):
        native.convert_interchange(
            str(source), str(tmp_path / "copy.tmx"), "tmx", "tmx", copy_if_same=True
        )
    assert not (tmp_path / "copy.tmx").exists()


def test_copy_needs_mode_full(tmp_path):
    source = write(tmp_path / "c.tmx", PLAIN_TMX)
    out = tmp_path / "t.tmx"
    native.convert_interchange(str(source), str(out), "tmx", "tmx", mode="text", copy_if_same=True)
    assert out.read_bytes() != source.read_bytes()


def test_repeated_message_with_a_context_keeps_it_before_the_unit_id(tmp_path):
    context = prop("x-po-msgctxt", "menu")
    units = tu("a", "Open", "Öffnen", context) + tu("b", "Open", "Offen", context)
    # Its own context is the one the second unit was given.
    units += tu("c", "Open", "Los", prop("x-po-msgctxt", "menu b"))
    count, out = convert_to_po(tmp_path, "r.tmx", tmx(units))
    assert count == 3
    assert [(e.msgctxt, e.msgstr) for e in polib.pofile(str(out))] == [
        ("menu", "Öffnen"),
        ("menu b", "Offen"),
        ("menu b c", "Los"),
    ]
    msgfmt_check(out)


@pytest.mark.parametrize("target", ["bad\0name.po", "missing-folder/out.po"])
def test_output_that_cannot_be_created_is_a_plain_os_error(tmp_path, target):
    source = write(tmp_path / "c.tmx", PLAIN_TMX)
    with pytest.raises(OSError) as caught:
        native.convert_interchange(str(source), str(tmp_path / target), "tmx", "po")
    assert type(caught.value) is OSError


@pytest.mark.parametrize("output_format", ["tmx", "xliff"])
@pytest.mark.parametrize(
    ("entry", "field", "character"),
    [
        ('msgid "Open"\nmsgstr "Auf\\vmachen"\n', "PO msgstr", "000B"),
        ('#, fuzzy\nmsgid "Open\\a"\nmsgstr "Auf"\n', "PO msgid", "0007"),
        ('#: a\x01.c:1\nmsgid "Open"\nmsgstr "Auf"\n', "PO reference path", "0001"),
    ],
)
def test_a_character_xml_cannot_carry_is_refused_naming_the_unit_and_the_file(
    tmp_path, output_format, entry, field, character
):
    po = write(
        tmp_path / "c.po",
        'msgid ""\nmsgstr "Language: de\\n"\n\nmsgid "fine"\nmsgstr "gut"\n\n' + entry,
    )
    # The unit as polib reads it (the catalogue's second entry; polib keeps the escape of a
    # bell as written), its bell shown escaped.
    (bad,) = [e for e in polib.pofile(str(po)) if e.msgid != "fine"]
    unit = bad.msgid.replace("\\a", "\\u{7}")
    with pytest.raises(ValueError) as caught:
        native.convert_interchange(
            str(po), str(tmp_path / "c.out"), "po", output_format, mode="gettext"
        )
    assert str(caught.value) == (
        f'{field} of unit "{unit}" in "{po}" contains U+{character}, which is not permitted in'
        " XML 1.0"
    )
    assert leftovers(tmp_path, "c.po") == []
