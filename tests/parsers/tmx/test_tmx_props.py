"""The property vocabulary of a unit: metadata attributes, notes, properties and statuses."""

import pytest
from lxml import etree

from pavix.data.structure import TranslationStatus
from pavix.parsers.tmx.props import TmxProps

S = TranslationStatus


def tu(inner="", **attributes):
    attrs = "".join(f' {name}="{value}"' for name, value in attributes.items())
    return etree.fromstring(f"<tu{attrs}>{inner}</tu>")


def prop(type_, value):
    return f'<prop type="{type_}">{value}</prop>'


@pytest.mark.parametrize(
    ("props", "status"),
    [
        ([("X-Status", "  Approved  ")], S.APPROVED),
        ([("status", "new"), ("x-status", "approved")], S.APPROVED),
        ([("status", "approved"), ("status", "pending")], S.APPROVED),
        ([("status", "pending")], S.UNKNOWN),
        ([("x-review-status", "signed-off")], S.APPROVED),
        ([("x-project-status", "final")], S.APPROVED),
        ([("status", "review")], S.REVIEWED),
        ([("status", "complete")], S.TRANSLATED),
        ([("status", "not-approved")], S.DRAFT),
        ([("status", "rejected")], S.REJECTED),
        ([("x-statusx", "approved")], S.UNKNOWN),  # not a status type
    ],
)
def test_status_from_properties(props, status):
    element = tu("".join(prop(t, v) for t, v in props))
    assert TmxProps().parse_all(element).status is status
    assert TmxProps().parse_status(element) is status


@pytest.mark.parametrize(
    ("count", "usage_count", "raw"),
    [("12", 12, "12"), ("1e3", None, "1e3"), ("-3", None, "-3"), ("¹²", None, "¹²"),
     ("١٢", 12, "١٢"), ("", None, None), ("9" * 30, int("9" * 30), "9" * 30),
     # more digits than the interpreter converts to an integer
     ("9" * 5000, None, "9" * 5000)],
)  # fmt: skip
def test_usage_count(count, usage_count, raw):
    meta = TmxProps().parse_meta(tu(usagecount=count))
    assert meta.usage_count == usage_count
    assert meta.extensions.get("usage_count_raw") == raw


def test_metadata_attributes():
    parsed = TmxProps().parse_all(
        tu(lastusagedate="", creationdate="", changedate="D", changeid="c9", creationid="")
    )
    assert (parsed.meta.last_used, parsed.meta.created, parsed.meta.updated) == ("", None, "D")
    assert parsed.meta.extensions == {"change_id": "c9"}
    assert parsed.meta.first_used is None and parsed.meta.max_length is None


def test_comments_share_one_origin_and_the_change_date():
    parsed = TmxProps().parse_all(
        tu(
            prop("x-project", "P1") + prop("x-system", "S1") + "<note> one </note>"
            + prop("note", "two") + "<note></note>" + prop("x-context", "menu"),
            changedate="20200101", creationid="u1",
        )
    )  # fmt: skip
    assert [c.context for c in parsed.comments] == ["one", "two"]
    first, second = parsed.comments
    assert first.origin is second.origin
    assert (first.origin.system, first.origin.project, first.origin.creator_id) == (
        "S1",
        "P1",
        "u1",
    )
    assert {c.timestamp for c in parsed.comments} == {"20200101"}
    assert {c.context_key for c in parsed.comments} == {"menu"}


@pytest.mark.parametrize(
    ("inner", "attributes", "context", "origin", "key"),
    [
        (prop("x-context", "menu"), {}, "", None, "menu"),
        ("", {"creationid": "u42"}, "", (None, None, "u42"), None),
        (prop("note", ""), {}, "", None, None),
    ],
)
def test_carrier_comments(inner, attributes, context, origin, key):
    (comment,) = TmxProps().parse_all(tu(inner, **attributes)).comments
    assert comment.context == context and comment.context_key == key
    if origin is None:
        assert comment.origin is None
    else:
        assert (comment.origin.system, comment.origin.project, comment.origin.creator_id) == origin


def test_adjacent_contexts():
    props = TmxProps()
    previous, following = props.parse_adjacent_context(tu(prop("x-previous-source-text", "Hello")))
    assert (previous.unit_id, previous.source, previous.target) == (None, "Hello", None)
    assert following is None
    assert props.parse_adjacent_context(tu(prop("x-next-id", ""))) == (None, None)
    parsed = props.parse_all(tu(prop("x-next-id", "n1") + prop("x-next-target", "")))
    assert (parsed.next_context.unit_id, parsed.next_context.target) == ("n1", "")


def test_extensions_and_domain():
    element = tu(
        '<prop>v</prop>' + prop("Client Name", "ACME") + prop("x-domain", "legal")
        + prop("client-name", "later") + prop("x-po-flags", "fuzzy")
    )  # fmt: skip
    props = TmxProps()
    assert props.parse_all(element).extensions == {
        "property.unknown": "v",
        "property.client_name": "later",
        "domain": "legal",
        "property.x_po_flags": "fuzzy",
    }
    assert "domain" not in props.parse_extensions(element)


def test_bare_unit_gives_the_empty_record():
    parsed = TmxProps().parse_all(tu('<tuv xml:lang="en"><seg>x</seg></tuv>'))
    assert parsed.status is S.UNKNOWN and parsed.comments == [] and parsed.extensions == {}
    assert parsed.meta.extensions == {} and parsed.meta.updated is None
    assert parsed.previous_context is None and parsed.next_context is None


@pytest.mark.parametrize(
    ("prop_type", "expected"),
    [("status", True), ("x-status", True), ("x-foo-status", True), ("x-status-x", False),
     ("xstatus", False), ("x-", False)],
)  # fmt: skip
def test_is_status_prop(prop_type, expected):
    assert TmxProps().is_status_prop(prop_type) is expected
