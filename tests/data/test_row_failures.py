"""Rows of documents: extension values of the wrong kind, a failing source of units, locales
beyond ASCII, and rows built one at a time."""

import pytest

from pavix.data.interchange_types import DictField, StringMode
from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    Origin,
    StreamingStructure,
    TargetData,
)

ALL = tuple(DictField)


class ClosingItems:
    """Units handed out one at a time; records whether it was closed."""

    def __init__(self, pairs):
        self._inner = iter(pairs)
        self.closed = False

    def __iter__(self):
        return self

    def __next__(self):
        return next(self._inner)

    def close(self):
        self.closed = True


def streamed(pairs, target_locale=None):
    items = ClosingItems(pairs)
    return items, StreamingStructure(source_locale="en", target_locale=target_locale, items=items)


@pytest.mark.parametrize(
    ("bad", "field"),
    [
        pytest.param(Data("s", "t", extensions={"domain": 1}), "domain", id="domain"),
        pytest.param(
            Data("s", "t", extensions={"property.domain": b"d"}), "domain", id="property-domain"
        ),
        pytest.param(Data("s", "t", extensions={"resource": 1}), "resource", id="resource"),
        pytest.param(Data("s", "t", extensions={"project": 1}), "project", id="unit-project"),
        pytest.param(
            Data("s", targets={"de": TargetData("z", extensions={"project": ["p"]})}),
            "project",
            id="target-project",
        ),
    ],
)
def test_a_non_text_extension_fails_its_row_and_closes_the_units(bad, field):
    items, doc = streamed([("good", Data("a", "b")), ("bad", bad), ("after", Data("c"))])
    got = doc.to_dict(fields=("unit_id", field))
    assert next(got)["unit_id"] == "good"
    assert not items.closed
    with pytest.raises(TypeError, match="str"):
        next(got)
    assert items.closed
    assert list(got) == []


def test_unrequested_columns_never_read_their_extensions():
    data = Data("s", "t", extensions={"domain": 1, "resource": 1, "project": 1})
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u": data})
    assert doc.to_dict(fields=("source", "target")) == [{"source": "s", "target": "t"}]
    assert doc.to_dict(domain="legal", fields=("domain",)) == [{"domain": "legal"}]


def test_a_failing_source_keeps_the_rows_handed_out_and_is_closed():
    class Failing(ClosingItems):
        def __next__(self):
            item = super().__next__()
            if item[0] == "boom":
                raise RuntimeError("read failed")
            return item

    items = Failing([("a", Data("1", "x", {"fr": TargetData("y")})), ("boom", None)])
    doc = StreamingStructure(source_locale="en", target_locale="de", items=items)
    got = doc.to_dict(fields=("unit_id", "target"))
    assert [next(got), next(got)] == [
        {"unit_id": "a", "target": "x"},
        {"unit_id": "a", "target": "y"},
    ]
    with pytest.raises(RuntimeError, match="read failed"):
        next(got)
    assert items.closed


def test_the_next_unit_is_read_only_after_the_rows_of_the_current_one():
    read = []

    def pairs():
        for unit_id in ("a", "b"):
            read.append(unit_id)
            yield unit_id, Data("s", "t", {"fr": TargetData("f"), "es": TargetData("e")})

    doc = StreamingStructure(source_locale="en", target_locale="de", items=pairs())
    got = doc.to_dict(fields=("unit_id", "target_locale"))
    assert [next(got)["target_locale"] for _ in range(3)] == ["de", "fr", "es"]
    assert read == ["a"]
    assert next(got) == {"unit_id": "b", "target_locale": "de"}
    assert read == ["a", "b"]


@pytest.mark.parametrize(
    ("requested", "locales"),
    [
        ("ΕΛ", ["ελ", "ελ_GR"]),
        ("ελ_gr", ["ελ_GR"]),
        ("Straße", ["straße-AT"]),
        ("", ["ελ", "ελ_GR", "straße-AT", "ＤＥ"]),
        ("ｄｅ", ["ＤＥ"]),
    ],
)
def test_locales_beyond_ascii_match_as_str_lower_folds_them(requested, locales):
    data = Data(
        "s",
        targets={
            "ελ": TargetData("a"),
            "ελ_GR": TargetData("b"),
            "straße-AT": TargetData("c"),
            "ＤＥ": TargetData("d"),
        },
    )
    doc = BaseStructure(source_locale="en", target_locale=None, data={"u": data})
    got = doc.to_dict(target_language=requested, fields=ALL)
    assert [row["target_locale"] for row in got] == locales
    for row in got:
        # The language column is the locale's own base language, folded by str.lower.
        expected = row["target_locale"].replace("_", "-").lower().split("-")[0]
        assert row["target_language"] == expected


def test_raw_mode_renders_only_the_requested_text_columns(monkeypatch):
    from pavix.data import dict_projection

    calls = []
    monkeypatch.setattr(
        dict_projection, "_raw_source", lambda data, fmt: calls.append("source") or "S"
    )
    monkeypatch.setattr(
        dict_projection,
        "_raw_target",
        lambda data, selected, text, fmt: calls.append(("target", text)) or "T",
    )
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u": Data("s", "t")})
    assert doc.to_dict(fields=("target",), strings=StringMode.RAW) == [{"target": "T"}]
    assert calls == [("target", "t")]
    assert doc.to_dict(fields=("source", "unit_id"), strings="raw") == [
        {"source": "S", "unit_id": "u"}
    ]
    assert calls == [("target", "t"), "source"]
    assert doc.to_dict(fields=("source", "target"), strings="sanitized") == [
        {"source": "s", "target": "t"}
    ]
    assert len(calls) == 2


def test_project_from_the_first_comment_origin_that_names_one():
    comments = [
        Comment("a"),
        Comment("b", origin=Origin(system="x")),
        Comment("c", origin=Origin(project="")),
        Comment("d", origin=Origin(project="p1")),
        Comment("e", origin=Origin(project="p2")),
    ]
    data = Data("s", "t", comments=comments, extensions={"project": ""})
    doc = BaseStructure(source_locale="en", target_locale="de", data={"u": data})
    assert doc.to_dict(fields=("project",)) == [{"project": "p1"}]
