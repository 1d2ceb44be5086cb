"""Document operations forward to the row projection, target split and writers.

Those modules belong to later parts of the system; here they are replaced by recording
stand-ins, so these tests pin what the documents pass on and how they check arguments.
"""

import pytest

from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, DictField, StringMode
from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
)


@pytest.fixture
def projection(fake_module):
    calls = []

    def normalize_fields(fields):
        fields = tuple(DictField(f) for f in fields)
        if len(set(fields)) != len(fields):
            raise ValueError("duplicate dictionary field: source")
        return fields

    def iter_structure_rows(document, *, fields, strings, source_language, target_language, domain):
        calls.append((document, fields, strings, source_language, target_language, domain))
        for unit_id, unit in document.items:
            yield {str(f): unit_id if f == DictField.UNIT_ID else unit.source for f in fields}

    fake_module(
        "pavix.data.dict_projection",
        normalize_fields=normalize_fields,
        normalize_string_mode=StringMode,
        iter_structure_rows=iter_structure_rows,
    )
    return calls


def two_units():
    return BaseStructure(
        "en",
        "fr",
        {"a": Data("A"), "b": Data("B")},
        target_locales=("fr",),
        extensions={"input_format": "po"},
    )


def test_base_to_dict_projects_a_live_view_and_keeps_the_document(projection):
    document = two_units()
    rows = document.to_dict("en", "fr", fields=["unit_id", DictField.SOURCE], strings="raw")
    assert rows == [{"unit_id": "a", "source": "A"}, {"unit_id": "b", "source": "B"}]
    assert list(rows[0]) == ["unit_id", "source"]
    view, fields, strings, *texts = projection[0]
    assert type(view) is StreamingStructure
    assert view.extensions is document.extensions
    assert view.target_locales == ("fr",)
    assert fields == (DictField.UNIT_ID, DictField.SOURCE)
    assert strings is StringMode.RAW
    assert texts == ["en", "fr", ""]
    # Without arguments: every default field, sanitised strings, no language or domain texts.
    default_rows = document.to_dict()
    assert [row["source"] for row in default_rows] == ["A", "B"]
    assert all(list(row) == [str(f) for f in DEFAULT_DICT_FIELDS] for row in default_rows)
    _, fields, strings, *texts = projection[-1]
    assert fields == DEFAULT_DICT_FIELDS
    assert strings is StringMode.SANITIZED
    assert texts == ["", "", ""]
    assert BaseStructure("en", None, {}).to_dict() == []


def test_streaming_to_dict_is_lazy(projection):
    consumed = []

    def items():
        consumed.append(True)
        yield "a", Data("A")

    document = StreamingStructure("en", None, items())
    rows = document.to_dict(fields=["source"])
    assert consumed == [] and projection == []
    assert list(rows) == [{"source": "A"}]
    assert consumed == [True]


@pytest.mark.parametrize(
    ("kwargs", "error", "message"),
    [
        ({"source_language": None}, TypeError, "str object expected; got None"),
        ({"domain": 3}, TypeError, "str object expected; got int"),
        (
            {"strings": 1},
            TypeError,
            "union[pavix.data.interchange_types.StringMode, str] object expected; got int",
        ),
        ({"strings": "RAW"}, ValueError, "'RAW' is not a valid StringMode"),
        ({"fields": ["source", "source"]}, ValueError, "duplicate dictionary field: source"),
    ],
)
def test_to_dict_rejects_bad_arguments_before_reading(projection, kwargs, error, message):
    untouched = iter([("a", Data("A"))])
    for document in (two_units(), StreamingStructure("en", None, untouched)):
        with pytest.raises(error, match=message.replace("[", r"\[").replace("]", r"\]")):
            document.to_dict(**kwargs)
    assert next(untouched)[0] == "a"


def test_split_targets_forwards(fake_module):
    calls = []

    def split_targets(document, target_locales, *, include_missing):
        calls.append((document, target_locales, include_missing))
        return {"fr": document}

    class StreamingTargetSplit:
        def __init__(self, document, target_locales=(), *, include_missing=True):
            calls.append((document, target_locales, include_missing))

    fake_module(
        "pavix.data.targets", split_targets=split_targets, StreamingTargetSplit=StreamingTargetSplit
    )
    document = two_units()
    assert document.split_targets(("fr",), include_missing=False) == {"fr": document}
    streaming = StreamingStructure("en", None, iter(()))
    assert isinstance(streaming.split_targets(), StreamingTargetSplit)
    assert calls == [(document, ("fr",), False), (streaming, (), True)]


@pytest.mark.parametrize("streamed", [False, True])
@pytest.mark.parametrize(
    ("arguments", "message"),
    [
        ({"target_locales": ["fr"]}, "tuple object expected; got list"),
        ({"include_missing": 1}, "bool object expected; got int"),
        ({"target_locales": ("fr", 1)}, "str object expected; got int"),
    ],
)
def test_split_targets_refuses_wrong_kinds_at_the_call(streamed, arguments, message):
    untouched = iter([("a", Data("A"))])
    document = StreamingStructure("en", None, untouched) if streamed else two_units()
    with pytest.raises(TypeError, match=f"^{message}$"):
        document.split_targets(**arguments)
    assert next(untouched)[0] == "a"
