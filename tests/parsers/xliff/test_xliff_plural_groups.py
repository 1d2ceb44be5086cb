"""Gettext plural groups: one unit per form, the root completed in place by later forms."""

from __future__ import annotations

import pytest
from lxml import etree
from pavix._nativeformat import Reader
from xliff_files import XLIFF_12, read_units, write, xliff12

from pavix.parsers.xliff.extraction import XliffExtractor, XliffFileContext

GROUP_KEY = "__pavix_native_xliff_plural_group"


def context():
    return XliffFileContext(
        index=0, original="app", source_locale="en", target_locale="pl", data_type=""
    )


def test_simple_records_group_forms_by_their_id_suffix():
    reader = XliffExtractor("unused.xlf")
    first_ext, second_ext = {}, {}
    first = reader._native_gettext_plural("file_count[0]", "one file", first_ext)
    assert first.variant == "" and first.extensions == {"gettext_index": "0"}
    assert first_ext == {
        "po_msgid": "one file",
        "gettext_index": "0",
        "po_entry_index": "file_count",
    }
    second = reader._native_gettext_plural("file_count[1]", "many files", second_ext)
    assert second.variant == "many files" and second.extensions == {"gettext_index": "1"}
    assert second_ext == {
        "po_msgid": "one file",
        "po_msgid_plural": "many files",
        "gettext_index": "1",
        "po_entry_index": "file_count",
    }
    # The root, already handed out, is completed in place.
    assert first.variant == "many files" and first_ext["po_msgid_plural"] == "many files"


@pytest.mark.parametrize("unit_id", ["a[x]", "a[]", "a[1", "a", "a]"])
def test_ids_without_a_final_bracketed_index_are_no_forms(unit_id):
    extensions = {}
    assert XliffExtractor("unused.xlf")._native_gettext_plural(unit_id, "s", extensions) is None
    assert extensions == {}


@pytest.mark.parametrize(
    ("unit_id", "root", "index"), [("a[1]b[2]", "a[1]b", "2"), ("x[01]", "x", "01")]
)
def test_the_last_bracket_gives_root_and_index(unit_id, root, index):
    extensions = {"po_msgid": "kept"}
    plural = XliffExtractor("unused.xlf")._native_gettext_plural(unit_id, "src", extensions)
    assert plural.variant == "src"  # a form other than "0" opening its group
    assert extensions == {
        "po_msgid": "kept",
        "po_msgid_plural": "src",
        "gettext_index": index,
        "po_entry_index": root,
    }


def test_a_later_form_zero_replaces_the_root_entry():
    reader = XliffExtractor("unused.xlf")
    reader._native_gettext_plural("k[1]", "many", {})
    reader._native_gettext_plural("k[0]", "one", {})
    msgid, plural, _ = reader._gettext_plural_roots["k"]
    assert (msgid, plural.variant) == ("one", "")


def _group_units(tmp_path, group_attributes, ids, with_note):
    note = "<note>n</note>" if with_note else ""
    units = "".join(
        f'<trans-unit id="{unit_id}"><source>{source}</source>{note}</trans-unit>'
        for unit_id, source in zip(ids, ["one", "many", "lots"], strict=False)
    )
    body = f"<group {group_attributes}>{units}</group>"
    return list(read_units(write(tmp_path, xliff12(body))).values())


@pytest.mark.parametrize("with_note", [False, True], ids=["simple", "complex"])
def test_group_forms_with_suffixed_ids(tmp_path, with_note):
    root, later = _group_units(
        tmp_path, 'id="m" restype="x-gettext-plurals"', ["m[0]", "m[1]"], with_note
    )
    assert root.plural.variant == "many" and root.extensions["po_msgid_plural"] == "many"
    assert root.extensions["po_msgid"] == "one" and root.extensions["po_entry_index"] == "m"
    assert later.plural.variant == "many" and later.extensions["gettext_index"] == "1"
    assert later.extensions["po_msgid"] == "one"


@pytest.mark.parametrize("with_note", [False, True], ids=["simple", "complex"])
def test_group_forms_whose_ids_do_not_name_the_group(tmp_path, with_note):
    # The unit's markup leaves its group out: the record reader carries the group's id.
    forms = _group_units(
        tmp_path, 'id="grp" restype="x-gettext-plurals"', ["first", "second"], with_note
    )
    for form in forms:
        assert form.plural is not None and form.plural.extensions == {"gettext_index": "0"}
        assert form.extensions["po_entry_index"] == "grp"
        assert GROUP_KEY not in form.extensions


def test_groups_of_another_restype_are_no_plural_groups(tmp_path):
    forms = _group_units(tmp_path, 'id="g" restype="x-other"', ["first", "second"], True)
    assert [form.plural for form in forms] == [None, None]


def _native_records(path):
    reader = Reader(str(path), "xliff", None, None, "full")
    try:
        return reader.read_batch(100)
    finally:
        reader.close()


def test_record_reader_carries_the_group_only_when_the_id_does_not_name_it(tmp_path):
    body = (
        '<group id="g" restype="x-gettext-plurals">'
        '<trans-unit id="g[0]"><source>a</source></trans-unit>'
        '<trans-unit id="other[1]"><source>b</source></trans-unit>'
        '<trans-unit id="plain"><source>c</source></trans-unit>'
        '<group id="inner"><trans-unit id="deep"><source>d</source></trans-unit></group>'
        "</group>"
        '<trans-unit id="after"><source>e</source></trans-unit>'
        '<group restype="x-gettext-plurals"><trans-unit id="x"><source>f</source></trans-unit>'
        "</group>"
    )
    records = _native_records(write(tmp_path, xliff12(body)))
    carried = {record[1]: record[6].get(GROUP_KEY) for record in records}
    assert carried == {
        "g[0]": None,
        "other[1]": "g",
        "plain": "g",
        "deep": None,
        "after": None,
        "x": "",
    }


def test_group_forms_read_from_elements():
    markup = (
        f'<group xmlns="{XLIFF_12}" id="m" restype="x-gettext-plurals">'
        '<trans-unit id="m[0]"><source>one <x id="1"/>file</source></trans-unit>'
        '<trans-unit id="m[1]"><source>many</source>'
        '<context context-type="x-po-msgid-plural">declared</context></trans-unit>'
        '<trans-unit id="solo"><source>s</source></trans-unit></group>'
    )
    reader = XliffExtractor("unused.xlf")
    root_unit, later_unit, solo_unit = etree.fromstring(markup).iter("{*}trans-unit")
    _, root = reader._parse_unit(root_unit, context())
    _, later = reader._parse_unit(later_unit, context())
    _, solo = reader._parse_unit(solo_unit, context())
    assert root.extensions["po_msgid"] == "one file"  # all character data of the source
    assert root.plural.variant == "declared" and later.plural.variant == "declared"
    assert solo.plural.extensions == {"gettext_index": "0"}
    assert solo.extensions["po_entry_index"] == "m"
