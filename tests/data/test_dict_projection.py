"""Rows of documents and files: which targets give rows, the column values, raw markup."""

import pytest

from pavix.data import dict_projection as projection
from pavix.data.interchange_types import DictField, StringMode
from pavix.data.structure import (
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Origin,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.types.content import TagIntegrityError

ALL = tuple(DictField)
T = TranslationStatus


def rows(data, target_locale="de-DE", target_language="", fields=ALL, **document_fields):
    doc = BaseStructure(
        source_locale=document_fields.pop("source_locale", "en-US"),
        target_locale=target_locale,
        data=data,
        **document_fields,
    )
    return doc.to_dict(target_language=target_language, fields=fields)


LEGACY_AND_ENTRIES = {
    "u": Data("Hello", "Hallo", {"de-DE": TargetData("ignored"), "fr": TargetData("Salut")})
}


@pytest.mark.parametrize(
    ("requested", "expected"),
    [
        ("", [("de-DE", "Hallo"), ("fr", "Salut")]),
        ("de", [("de-DE", "Hallo")]),
        ("fr", [("fr", "Salut")]),
        ("FR", [("fr", "Salut")]),
        ("fr-FR", []),
        ("de_de", [("de-DE", "Hallo")]),
    ],
)
def test_rows_per_target_and_requested_language(requested, expected):
    got = rows(LEGACY_AND_ENTRIES, target_language=requested)
    assert [(row["target_locale"], row["target"]) for row in got] == expected


@pytest.mark.parametrize(
    ("data", "target_locale", "requested", "expected"),
    [
        pytest.param(Data("s"), "de", "", [("", "", "")], id="no-target-one-row"),
        pytest.param(Data("s"), "de", "de", [], id="no-target-no-row-when-requested"),
        pytest.param(Data("s", ""), "de", "", [("de", "", "de")], id="empty-legacy-still-a-row"),
        pytest.param(Data("s", "x"), None, "", [("", "x", "")], id="no-document-locale"),
        pytest.param(
            Data("s", "x", {"de": TargetData("y")}),
            None,
            "de",
            [("de", "x", "de"), ("de", "y", "de")],
            id="legacy-locale-from-request",
        ),
        pytest.param(
            Data("s", "x", {"fr": TargetData(None)}),
            "de",
            "fr",
            [("fr", "", "fr")],
            id="entry-without-text-is-empty",
        ),
    ],
)
def test_row_rules(data, target_locale, requested, expected):
    got = rows({"u": data}, target_locale, requested)
    assert [(r["target_locale"], r["target"], r["target_language"]) for r in got] == expected


@pytest.mark.parametrize(
    ("requested", "document_language", "source_locale", "expected"),
    [("en_GB", "en-US", "fr", "en"), ("", "en-US", "fr", "en-US"), ("", None, "EN_us", "en")],
)
def test_source_language(requested, document_language, source_locale, expected):
    doc = BaseStructure(
        source_locale=source_locale,
        target_locale=None,
        data={"u": Data("s")},
        source_language=document_language,
    )
    assert doc.to_dict(source_language=requested)[0]["source_language"] == expected


def test_columns_status_domain_project_and_order():
    comment = Comment("n", origin=Origin(project="from-comment"))
    data = Data(
        "<b>&",
        "t",
        {"fr": TargetData("f", T.UNKNOWN), "es": TargetData("e", T.APPROVED)},
        status=T.DRAFT,
        comments=[comment],
        extensions={"property.domain": "pd", "resource": "res"},
    )
    got = rows({"u": data}, target_locale="de")
    assert [row["status"] for row in got] == ["draft", "draft", "approved"]
    assert {row["project"] for row in got} == {"from-comment"}
    assert got[0]["source"] == "<b>&" and got[0]["domain"] == "pd" and got[0]["resource"] == "res"
    data.extensions["domain"] = "d"
    assert rows({"u": data}, target_locale="de")[0]["domain"] == "d"
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u": data})
    assert doc.to_dict(domain="legal")[0]["domain"] == "legal"
    got = rows({"u": data}, fields=(DictField.TARGET, "unit_id"))
    assert list(got[0]) == ["target", "unit_id"]


def test_project_of_the_selected_target_first():
    data = Data(
        "s",
        targets={"fr": TargetData("f", extensions={"project": "tp"})},
        extensions={"project": "up"},
    )
    assert rows({"u": data}, target_locale=None)[0]["project"] == "tp"


@pytest.mark.parametrize(
    ("fields", "strings", "message"),
    [
        (("source", "source"), "sanitized", "duplicate dictionary field: source"),
        (("nope",), "sanitized", "nope"),
        (("source",), "cooked", "cooked"),
    ],
)
def test_bad_fields_and_modes_fail_at_the_call(fields, strings, message):
    doc = StreamingStructure(source_locale="en", target_locale=None, items=iter([]))
    with pytest.raises(ValueError, match=message):
        doc.to_dict(fields=fields, strings=strings)


@pytest.mark.parametrize("field", [3, None, b"source", ("source",)])
def test_a_field_that_is_neither_a_field_nor_a_text_is_a_type_error(field):
    with pytest.raises(TypeError, match="dictionary field must be a DictField or str"):
        projection.normalize_fields(("source", field))


def test_streaming_rows_are_lazy_and_close_the_items():
    closed = []

    class Items:
        def __init__(self):
            self._inner = iter([("a", Data("1")), ("b", Data("2"))])

        def __iter__(self):
            return self

        def __next__(self):
            return next(self._inner)

        def close(self):
            closed.append(True)

    doc = StreamingStructure(source_locale="en", target_locale=None, items=Items())
    got = doc.to_dict(fields=("unit_id",))
    assert closed == []
    assert next(got) == {"unit_id": "a"}
    got.close()
    assert closed == [True]


# ---------------------------------------------------------------------------------------
# Raw markup


def code(ident, kind, name=None, text=None, **attributes):
    return TieData(ident, kind, attributes=attributes, original_name=name, original_text=text)


def raw_source(data, input_format):
    doc = StreamingStructure(
        source_locale="en",
        target_locale=None,
        items=iter([("u", data)]),
        extensions={"input_format": input_format},
    )
    return next(doc.to_dict(fields=("source",), strings=StringMode.RAW))["source"]


def tagged(parts, tag_map, text=None):
    joined = "".join(p.value for p in parts if isinstance(p, TextPart))
    return Data(joined if text is None else text, tags=Tags(tag_map, {}, parts, []))


NS = "pavix:xml-namespaces\nq=urn:other\nx=urn:oasis:names:tc:xliff:document:1.2"


@pytest.mark.parametrize(
    ("input_format", "tag_map", "expected"),
    [
        ("xliff", {"1": code("1", TieType.B_OPEN, "g", id="1")}, '<g id="1">a&lt;b'),
        ("xliff", {"1": code("1", TieType.B_CLOSE, "g", id="1")}, "</g>a&lt;b"),
        ("xliff", {"1": code("1", TieType.BR, "x", id="2")}, '<x id="2"/>a&lt;b'),
        (
            "xliff",
            {"1": code("1", TieType.B_OPEN, "bpt", "<b>", id="3")},
            '<bpt id="3">&lt;b&gt;</bpt>a&lt;b',
        ),
        ("tmx", {"1": code("1", TieType.B_OPEN, "hi", type="bold")}, '<hi type="bold">a&lt;b'),
        ("html", {"1": code("1", TieType.B_CLOSE, "b")}, "</b>a&lt;b"),
        ("html", {"1": code("1", TieType.BR, "br")}, "<br/>a&lt;b"),
        ("po", {"1": code("1", TieType.CUSTOM_STANDALONE, None, "%s")}, "%sa&lt;b"),
        (
            "xliff",
            {"1": code("1", TieType.B_OPEN, "q:ph", **{"pavix.placeholder.token": "t"})},
            "<q:ph>a&lt;b",
        ),
        (
            "",
            {"1": code("1", TieType.BR, "x", title="\"'&<")},
            '<x title="&quot;&#x27;&amp;&lt;"/>a&lt;b',
        ),
    ],
)
def test_raw_codes(input_format, tag_map, expected):
    text = "a<b"
    if "q:ph" in str(tag_map["1"].original_name):
        tag_map["1"].attribute_data = NS
        text = "ta<b"  # the placeholder token stands in the plain text
    parts = [CodePart("1"), TextPart("a<b")]
    assert raw_source(tagged(parts, tag_map, text), input_format) == expected


def test_namespaced_attributes_and_namespace_lines():
    block = "pavix:xml-namespaces\nq=urn:u\n=nothing\nempty=\nnoequals\np=a=b"
    assert projection._xml_namespaces(block) == {"q": "urn:u", "p": "a=b"}
    assert projection._attribute_name("{urn:u}lang", {"q": "urn:u"}) == "q:lang"
    assert projection._attribute_name("{urn:none}lang", {"q": "urn:u"}) == "lang"
    assert (
        projection._attribute_name("{http://www.w3.org/XML/1998/namespace}space", {}) == "xml:space"
    )


@pytest.mark.parametrize(
    ("data", "message"),
    [
        (tagged([], {"1": code("1", TieType.BR, "x")}, "s"), "require current inline-code parts"),
        (
            tagged([TextPart("a"), CodePart("2")], {"1": code("1", TieType.BR, "x")}),
            "dangling inline code '2'",
        ),
        (
            tagged([CodePart("1")], {"1": code("1", TieType.BR)}, ""),
            "inline code '1' has no native",
        ),
    ],
)
def test_raw_failures(data, message):
    with pytest.raises(TagIntegrityError, match=message):
        raw_source(data, "xliff")


def test_raw_target_uses_the_selected_target_codes_only():
    unit_codes = Tags({}, {"1": code("1", TieType.BR, "x")}, [], [CodePart("1")])
    selected = TargetData("t<", tags=TargetTags({}, []))
    doc = BaseStructure(
        source_locale="en",
        target_locale=None,
        data={"u": Data("s<", targets={"de": selected}, tags=unit_codes)},
    )
    got = doc.to_dict(fields=("source", "target"), strings="raw")
    assert got == [{"source": "s<", "target": "t<"}]
    doc.data["u"].targets = {}
    assert doc.to_dict(fields=("target",), strings="raw") == [{"target": "<x/>"}]
