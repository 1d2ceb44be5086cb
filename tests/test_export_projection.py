"""The export projection: units with tag records are resolved or literalized, lazily."""

import gc

import pytest

from pavix import export_projection, placeholders
from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
)

PLAIN = Data("plain")
TAGGED = Data("tagged", tags=Tags())
PROJECTED = placeholders.project_data(Data("Hello %s"))
SECOND_TARGET_TAGGED = Data(
    "s", targets={"de": TargetData("a"), "fr": TargetData("b", tags=TargetTags())}
)


@pytest.fixture
def recorded(monkeypatch):
    calls = []

    def recorder(name):
        def operation(data):
            calls.append((name, data.source))
            return Data(f"{name}:{data.source}")

        return operation

    monkeypatch.setattr(placeholders, "resolve_data", recorder("resolved"))
    monkeypatch.setattr(placeholders, "literalize_data", recorder("literalized"))
    return calls


@pytest.mark.parametrize(
    ("data", "flag", "expected"),
    [
        (PLAIN, True, None),
        (PLAIN, False, None),
        (TAGGED, True, "resolved:tagged"),
        (TAGGED, False, "literalized:tagged"),
        (SECOND_TARGET_TAGGED, True, "resolved:s"),
    ],
)
def test_unit_goes_through_the_operation_only_with_tag_records(recorded, data, flag, expected):
    result = export_projection.prepare_export_data(data, resolve_placeholders=flag)
    if expected is None:
        assert result is data and recorded == []
    else:
        assert result.source == expected


def test_real_placeholders_are_resolved_and_literalized():
    projected = placeholders.project_data(Data("Hello %s"))
    assert projected.source == "Hello {PAVIX_P1}"
    resolved = export_projection.prepare_export_data(projected, resolve_placeholders=True)
    literal = export_projection.prepare_export_data(projected, resolve_placeholders=False)
    assert (resolved.source, literal.source) == ("Hello %s", "Hello {PAVIX_P1}")
    assert projected.source == "Hello {PAVIX_P1}"  # the source unit is left as it was


class Source:
    def __init__(self, pairs):
        self._pairs = iter(pairs)
        self.closed = 0

    def __iter__(self):
        return self

    def __next__(self):
        return next(self._pairs)

    def close(self):
        self.closed += 1


def streaming(items):
    return StreamingStructure(
        source_locale="en", target_locale=None, items=items, extensions={"a": "1"}
    )


def test_document_becomes_a_lazy_streaming_copy():
    drawn = []

    def units():
        for pair in (("p", PLAIN), ("t", PROJECTED)):
            drawn.append(pair[0])
            yield pair

    base = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={"p": PLAIN, "t": PROJECTED},
        target_locales=("de",),
        export_origin="o",
        source_language="en",
        target_language="de",
        target_languages=("de",),
        extensions={"k": "v"},
    )
    projected = export_projection.prepare_export_document(base, resolve_placeholders=True)
    assert type(projected) is StreamingStructure
    for name in ("source_locale", "target_locale", "export_origin", "source_language"):
        assert getattr(projected, name) == getattr(base, name)
    assert projected.target_locales is base.target_locales
    projected.extensions["new"] = "x"
    assert base.extensions == {"k": "v"}
    items = list(projected.items)
    assert items[0] == ("p", PLAIN) and items[0][1] is PLAIN
    assert items[1][1].source == "Hello %s" and PROJECTED.source == "Hello {PAVIX_P1}"
    lazy = export_projection.prepare_export_document(streaming(units()), resolve_placeholders=False)
    assert drawn == []  # nothing drawn yet
    assert [unit.source for _, unit in lazy.items] == ["plain", "Hello {PAVIX_P1}"]
    assert drawn == ["p", "t"]


def test_source_is_closed_once_at_the_end_or_on_close(recorded):
    source = Source([("a", PLAIN), ("b", PLAIN)])
    items = export_projection.prepare_export_document(streaming(source), resolve_placeholders=True)
    items = iter(items.items)
    items.close()
    assert source.closed == 0  # never started
    source = Source([("a", PLAIN), ("b", PLAIN)])
    items = iter(
        export_projection.prepare_export_document(
            streaming(source), resolve_placeholders=True
        ).items
    )
    next(items)
    items.close()
    assert source.closed == 1
    items.close()
    assert source.closed == 1  # once only
    # A pass dropped half-way closes its source as well.
    source = Source([("a", PLAIN), ("b", PLAIN)])
    items = iter(
        export_projection.prepare_export_document(
            streaming(source), resolve_placeholders=True
        ).items
    )
    next(items)
    del items
    gc.collect()
    assert source.closed == 1
    source = Source([])
    assert (
        list(
            export_projection.prepare_export_document(
                streaming(source), resolve_placeholders=True
            ).items
        )
        == []
    )
    assert source.closed == 1


@pytest.mark.parametrize("drawn", [0, 1])
def test_a_pass_closed_before_its_end_refuses_the_next_step(drawn):
    # A writer drawing after a close must not take it for the end of the document.
    source = Source([("a", PLAIN), ("b", PLAIN)])
    items = iter(
        export_projection.prepare_export_document(
            streaming(source), resolve_placeholders=True
        ).items
    )
    for _ in range(drawn):
        next(items)
    items.close()
    for _ in range(2):
        with pytest.raises(ValueError, match="^the export projection is closed$"):
            next(items)
    assert source.closed == drawn


def test_a_pass_closed_after_its_end_still_ends():
    items = iter(
        export_projection.prepare_export_document(
            streaming(Source([("a", PLAIN)])), resolve_placeholders=True
        ).items
    )
    assert list(items) == [("a", PLAIN)]
    items.close()
    assert list(items) == []


@pytest.mark.parametrize("bad", [("a", PLAIN, "extra"), ("a", "not data"), (1, PLAIN)])
def test_bad_items_are_type_errors_after_closing_the_source(bad):
    source = Source([bad])
    projected = export_projection.prepare_export_document(
        streaming(source), resolve_placeholders=True
    )
    with pytest.raises(TypeError):
        list(projected.items)
    assert source.closed == 1


@pytest.mark.parametrize(
    ("call", "arguments"),
    [
        (export_projection.prepare_export_document, ({"not": "a document"},)),
        (export_projection.prepare_export_data, ("not data",)),
    ],
)
def test_wrong_arguments(call, arguments):
    with pytest.raises(TypeError):
        call(*arguments, resolve_placeholders=True)
    with pytest.raises(TypeError):
        export_projection.prepare_export_data(PLAIN, resolve_placeholders=1)
