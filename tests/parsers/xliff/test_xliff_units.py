"""XLIFF units read from their markup: states, notes, contexts, ids, targets, plural groups."""

from __future__ import annotations

import pytest
from lxml import etree
from xliff_files import XLIFF_12, read_units, write, xliff2, xliff12

from pavix.data.structure import Comment, TranslationStatus
from pavix.parsers.xliff.extraction import XliffExtractor, XliffFileContext

S = TranslationStatus


def unit12(tmp_path, body, **kwargs):
    units = read_units(write(tmp_path, xliff12(body, **kwargs)))
    assert len(units) == 1
    return next(iter(units.items()))


# A note makes the unit complex, so its state is read from the markup; without one the
# record reader's status is taken. Both must agree.
PATHS = pytest.mark.parametrize("note", [True, False], ids=["complex", "simple"])


@pytest.mark.parametrize(
    ("target", "status", "approved"),
    [
        ('<target state="final">t</target>', S.APPROVED, ""),
        ('<target state="signed-off">t</target>', S.APPROVED, ""),
        ('<target state="translated">t</target>', S.TRANSLATED, ""),
        ('<target state="needs-review-translation">t</target>', S.TRANSLATED, ""),
        ('<target state="needs-review-adaptation">t</target>', S.REVIEWED, ""),
        ('<target state="NEEDS-REVIEW-L10N">t</target>', S.REVIEWED, ""),
        ('<target state="new">t</target>', S.NEW, ""),
        ('<target state="needs-translation">t</target>', S.NEW, ""),
        ('<target state="needs-l10n">t</target>', S.UNKNOWN, ""),
        # XLIFF 1.2 has no state for a draft, a reviewed or a rejected translation: the
        # writers give them states of their own, read back as those statuses; any other
        # state of a tool's own is unknown.
        ('<target state="x-draft">t</target>', S.DRAFT, ""),
        ('<target state="X-Reviewed">t</target>', S.REVIEWED, ""),
        ('<target state="x-rejected">t</target>', S.REJECTED, ""),
        ('<target state="x-checked">t</target>', S.UNKNOWN, ""),
        ("<target>t</target>", S.UNKNOWN, ""),
        ("", S.NEW, ""),
        # approved="yes" is a translator's confirmation: a target its state leaves new or
        # unknown is translated; a state that says more stands, and no target stays new.
        # approved="no" confirms nothing.
        ('<target state="needs-translation">t</target>', S.TRANSLATED, ' approved="yes"'),
        ('<target state="new">t</target>', S.TRANSLATED, ' approved="yes"'),
        ("<target>t</target>", S.TRANSLATED, ' approved="yes"'),
        ('<target state="needs-l10n">t</target>', S.TRANSLATED, ' approved="yes"'),
        ('<target state="needs-review-l10n">t</target>', S.REVIEWED, ' approved="yes"'),
        ('<target state="final">t</target>', S.APPROVED, ' approved="yes"'),
        ('<target state="x-rejected">t</target>', S.TRANSLATED, ' approved="yes"'),
        ('<target state="x-reviewed">t</target>', S.REVIEWED, ' approved="yes"'),
        ("", S.NEW, ' approved="yes"'),
        ('<target state="needs-translation">t</target>', S.NEW, ' approved="no"'),
        ("<target>t</target>", S.UNKNOWN, ' approved="no"'),
    ],
)
@PATHS
def test_xliff12_state_table(tmp_path, target, status, approved, note):
    note_markup = "<note>n</note>" if note else ""
    body = f'<trans-unit id="u"{approved}><source>s</source>{target}{note_markup}</trans-unit>'
    _, data = unit12(tmp_path, body)
    assert data.status is status
    if target:
        assert data.targets["pl"].status is status


@pytest.mark.parametrize(
    ("state", "approved", "kept"),
    [
        ("needs-review-translation", "", "needs-review-translation"),
        ("NEEDS-L10N", "", "needs-l10n"),
        ("new", "", "new"),
        ("x-Checked-By-Vendor", "", "x-Checked-By-Vendor"),
        ("x-checked", ' approved="yes"', None),
        ("needs-translation", ' approved="yes"', None),
        ("x-reviewed", "", None),
        ("x-draft", "", None),
        ("x-", "", None),
        ("translated", "", None),
        ("signed-off", "", None),
    ],
)
@PATHS
def test_the_state_a_unit_keeps(tmp_path, state, approved, kept, note):
    """A state its status says less of: the seven of a translation not done (lower-cased)
    and a tool's own (as written), unless approved="yes" confirms the translation."""
    note_markup = "<note>n</note>" if note else ""
    body = (
        f'<trans-unit id="u"{approved}><source>s</source>'
        f'<target state="{state}">t</target>{note_markup}</trans-unit>'
    )
    _, data = unit12(tmp_path, body)
    assert data.extensions.get("xliff_state") == kept


@pytest.mark.parametrize(
    ("state", "status"),
    [
        (None, S.NEW),
        ("", S.NEW),
        ("initial", S.NEW),
        ("translated", S.TRANSLATED),
        ("reviewed", S.REVIEWED),
        ("Final", S.APPROVED),
        ("signed-off", S.UNKNOWN),
    ],
)
@PATHS
def test_xliff2_state_table(tmp_path, state, status, note):
    state_attribute = f' state="{state}"' if state is not None else ""
    notes = "<notes><note>n</note></notes>" if note else ""
    body = (
        f'<unit id="u">{notes}<segment id="s"{state_attribute}>'
        "<source>a</source><target>b</target></segment></unit>"
    )
    data = read_units(write(tmp_path, xliff2(body)))["u:s"]
    assert data.status is status
    assert data.targets["pl"].status is status


@pytest.mark.parametrize(
    ("unit_id", "segment_id", "expected"),
    [
        ("u1", "s1", "u1:s1"),
        ("", "s1", "s1"),
        (None, "s1", "s1"),
        ("u1", "", "u1"),
        ("", "", "0"),
    ],
)
def test_xliff2_result_ids(unit_id, segment_id, expected):
    segment = f'<segment id="{segment_id}">' if segment_id else "<segment>"
    segment += "<source>a</source></segment>"
    markup = segment if unit_id is None else f'<unit id="{unit_id}">{segment}</unit>'
    root = etree.fromstring(f'<file xmlns="urn:oasis:names:tc:xliff:document:2.0">{markup}</file>')
    element = next(root.iter("{*}segment"))
    reader = XliffExtractor("unused.xlf")
    reader.version = "2.1"
    result_id, data = reader._parse_v2_segment(element, _context())
    assert result_id == expected
    assert data.extensions["unit_id"] == (unit_id or "")
    assert data.extensions["xliff_version"] == "2.1"
    assert data.extensions.get("segment_id") == (segment_id or None)


def _context(**fields):
    values = dict(index=0, original="app", source_locale="en", target_locale="pl", data_type="")
    values.update(fields)
    return XliffFileContext(**values)


def test_xliff2_segments_keep_record_notes_after_their_own(tmp_path):
    body = (
        '<unit id="u"><notes><note>first</note><note>second</note></notes>'
        '<segment id="a" state="translated"><source>x</source><target>y</target></segment>'
        '<segment id="b"><source>z</source></segment></unit>'
    )
    units = read_units(write(tmp_path, xliff2(body, version="2.1")))
    assert list(units) == ["u:a", "u:b"]
    assert [c.context for c in units["u:a"].comments] == ["first", "second"]
    assert units["u:a"].extensions["segment_id"] == "a"
    assert not any(key.startswith("__pavix") for key in units["u:a"].extensions)


def test_notes_keep_document_order_and_kinds(tmp_path):
    body = (
        '<trans-unit id="u"><source>s</source><note from="po-translator">  tr  </note>'
        '<note from="translator">x<sub>ignored</sub></note><note/></trans-unit>'
    )
    _, data = unit12(tmp_path, body)
    assert data.comments == [
        Comment(context="tr", extensions={"po_comment_kind": "translator"}),
        Comment(context="x", extensions={"po_comment_kind": "extracted"}),
        Comment(context="", extensions={"po_comment_kind": "extracted"}),
    ]


def test_group_notes_and_autocomments_land_on_the_first_form_only():
    markup = (
        f'<group xmlns="{XLIFF_12}" id="m" restype="x-gettext-plurals">'
        '<context-group><context context-type="x-po-autocomment"> auto </context>'
        '<context context-type="x-po-trancomment">skip</context></context-group>'
        '<trans-unit id="m[0]"><source>one</source><note>own</note></trans-unit>'
        '<trans-unit id="m[1]"><source>many</source></trans-unit>'
        '<note from="po-translator">group</note></group>'
    )
    group = etree.fromstring(markup)
    reader = XliffExtractor("unused.xlf")
    first, second = (
        reader._parse_unit(unit, _context())[1] for unit in group.iter("{*}trans-unit")
    )
    assert [c.context for c in first.comments] == ["own", "auto", "group"]
    assert {c.extensions["po_comment_kind"] for c in first.comments[1:]} == {"extracted"}
    assert second.comments == []


def test_contexts_fill_extensions_from_anywhere_in_the_unit(tmp_path):
    body = (
        '<trans-unit id="u" restype="x-r" xml:space="preserve"><source>s</source>'
        '<context-group><context context-type="x-po-msgctxt">menu</context>'
        '<context context-type="x-po-previous">old 1</context>'
        '<context context-type="x-po-msgid">first</context></context-group>'
        '<context context-type="x-po-previous">old 2</context>'
        '<context context-type="x-po-msgid">last</context>'
        '<context context-type="x-po-references">a.c:1</context>'
        '<context context-type="x-unknown">u</context><context context-type="x-po-flags"/>'
        "</trans-unit>"
    )
    unit_id, data = unit12(tmp_path, body)
    assert data.extensions == {
        "resource": "app.po",
        "resource_index": "0",
        "unit_id": "u",
        "data_type": "po",
        "space": "preserve",
        "xliff_restype": "x-r",
        "po_msgctxt": "menu",
        "po_previous": "old 1\nold 2",
        "po_msgid": "last",
        "references": "a.c:1",
    }


@pytest.mark.parametrize(
    ("flags", "unit_status"),
    [("c-format, fuzzy", S.DRAFT), ("fuzzy", S.DRAFT), ("Fuzzy", S.TRANSLATED), ("", None)],
)
def test_fuzzy_flag_makes_unit_and_target_draft(tmp_path, flags, unit_status):
    context = f'<context context-type="x-po-flags">{flags}</context>' if flags else "<note/>"
    # A state that says the translation is done would confirm it over the flag.
    body = (
        '<trans-unit id="u"><source>s</source><target state="needs-review-translation">t'
        f"</target>{context}</trans-unit>"
    )
    _, data = unit12(tmp_path, body)
    expected = unit_status or S.TRANSLATED
    assert data.status is expected
    # A single-target import takes the target's status: it must not undo the fuzzy flag.
    assert data.targets["pl"].status is expected


def test_target_goes_to_targets_with_a_locale_and_to_target_without(tmp_path):
    body = '<trans-unit id="u"><source>s</source><target></target><note/></trans-unit>'
    _, with_locale = unit12(tmp_path, body)
    assert with_locale.target is None
    assert with_locale.targets["pl"].text == ""
    assert with_locale.targets["pl"].tags is None
    _, without = unit12(tmp_path, body, file_attributes="")
    assert (without.target, without.targets) == ("", {})


def test_unit_without_id_takes_the_file_index(tmp_path):
    files = "".join(
        f'<file original="f{i}" source-language="en"><body>'
        f"<trans-unit><source>s{i}</source><note/></trans-unit></body></file>"
        for i in range(4)
    )
    text = f'<xliff xmlns="{XLIFF_12}" version="1.2">{files}</xliff>'
    reader = XliffExtractor(str(write(tmp_path, text)))
    items = list(reader.extract(runtime_placeholders=False, inline_placeholders=False))
    last_id, last = items[-1]
    assert last.source == "s3" and last.extensions["resource_index"] == "3"
    assert last.extensions["unit_id"] == ""
    element = etree.fromstring(f'<trans-unit xmlns="{XLIFF_12}"><source>x</source></trans-unit>')
    assert reader._parse_unit(element, _context(index=3))[0] == "3"


def test_tags_exist_only_when_a_side_has_codes(tmp_path):
    plain = '<trans-unit id="u"><source>a</source><target>b</target><note/></trans-unit>'
    assert unit12(tmp_path, plain)[1].tags is None
    coded = '<trans-unit id="u"><source>a</source><target>b<x id="1"/></target></trans-unit>'
    data = unit12(tmp_path, coded)[1]
    assert data.tags.source_tag_map == {} and list(data.tags.target_tag_map) == ["c0"]
    assert data.tags.source_parts == []
