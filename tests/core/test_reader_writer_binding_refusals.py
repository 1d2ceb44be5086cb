"""What the reader, writer and checker bindings refuse, with the exact class and message.

These are the native guards behind the public calls: a wrong batch bound, a row of a
forwarding table that cannot be built, an item of the wrong shape handed to a writer, an
awaitable used twice. Each case names the class and the whole message the caller sees.
"""

import math
import os
import tempfile
from types import SimpleNamespace

import pytest
from pavix.pavixcore import (
    api,
    dict_rows,
    exporters_idml,
    exporters_json_i18n,
    importers,
    parsers,
    tmx,
)


def dict_rows_of(units, fields):
    return dict_rows.DictRows(units, fields, False, "po", None, "en", "en", "fr", "d", str, str)


def checker(rows):
    return api.checker("f", rows)


def write_flat_items(items):
    descriptor, path = tempfile.mkstemp()
    try:
        exporters_json_i18n.write_flat_items(descriptor, items, None, None, None)
    finally:
        os.close(descriptor)
        os.unlink(path)


def first_row(rows):
    return next(rows)


def spool_idml_parts(parts):
    entry = SimpleNamespace(text="t", tags=SimpleNamespace(parts=parts, tag_map=None))
    unit = SimpleNamespace(
        target=None, targets={"fr": entry}, extensions={"story": "Stories/Story_u1.xml"}, tags=None
    )
    exporters_idml.ReplacementSpool().spool_units([("Story_u1:p0", unit)], ["fr", "de"], None, None)


def unused_awaitable():
    return parsers.NextItem.__new__(parsers.NextItem)


CASES = {
    "collect_batch size": (
        lambda: parsers.collect_batch(iter([]), 0, None),
        ValueError,
        "batch_size must be at least 1",
    ),
    "reader_records size": (
        lambda: next(parsers.reader_records(None, 0)),
        ValueError,
        "batch_size must be at least 1",
    ),
    "take_batch size": (
        lambda: importers.take_batch(iter([]), 0),
        ValueError,
        "batch_size must be at least 1",
    ),
    "item_batches units": (
        lambda: tmx.item_batches([], 0, 1),
        ValueError,
        "batch_units must be at least 1",
    ),
    "item_batches bytes": (
        lambda: tmx.item_batches([], 1, 0),
        ValueError,
        "batch_bytes must be at least 1",
    ),
    "dict rows field": (
        lambda: dict_rows_of(iter([]), ("nope",)),
        ValueError,
        "unknown dictionary field",
    ),
    "dict rows item of three": (
        lambda: first_row(dict_rows_of(iter([("a", "b", "c")]), ("unit_id",))),
        ValueError,
        "expected 2 values to unpack (got 3)",
    ),
    "dict rows item of one": (
        lambda: first_row(dict_rows_of(iter([("a",)]), ("unit_id",))),
        ValueError,
        "expected 2 values to unpack (got 1)",
    ),
    "JSON i18n item": (
        lambda: write_flat_items([("a", 1)]),
        TypeError,
        "tuple[str, pavix.data.structure.Data] object expected",
    ),
    "JSON i18n spool item": (
        lambda: exporters_json_i18n.Spool(False, ["fr"]).add_items([("a", 1)], None, None, None),
        TypeError,
        "tuple[str, pavix.data.structure.Data] object expected",
    ),
    "IDML inline part": (
        lambda: spool_idml_parts([5]),
        TypeError,
        "inline parts must be TextPart or CodePart",
    ),
    "awaitable sent twice": (
        lambda: unused_awaitable().send(None),
        RuntimeError,
        "cannot reuse already awaited __anext__()",
    ),
    "awaitable throw without arguments": (
        lambda: unused_awaitable().throw(),
        TypeError,
        "throw expected 1 to 3 arguments",
    ),
    "checker class reference": (
        lambda: checker((("a", False, "instance", "int", "nocolon"),))(1),
        ValueError,
        "f(): argument 'a': class reference must be 'module:Name'",
    ),
    "checker not-text message": (
        lambda: checker((("a", False, "not_text", "no text here", None),))("x"),
        TypeError,
        "f(): argument 'a': no text here",
    ),
    # A table naming a check the binding does not have fails when its checker is made.
    "checker check name": (
        lambda: checker((("a", False, "integr", "int", int),)),
        ValueError,
        "unknown parameter check 'integr'",
    ),
    "checker check given by number": (
        lambda: checker((("a", False, 3, "int", int),)),
        ValueError,
        "unknown parameter check 3",
    ),
    "checker naming": (
        lambda: api.checker("f", (), "bare"),
        ValueError,
        "unknown argument naming 'bare': call, dotted or argument",
    ),
    "checker parameter order": (
        lambda: checker((("a", True, "any", "", None), ("b", False, "any", "", None))),
        ValueError,
        "positional parameters must come before keyword-only ones",
    ),
    "checker row shape": (
        lambda: checker((5,)),
        TypeError,
        "tuple of 5 items object expected; got int",
    ),
    "checker parameter name": (
        lambda: checker(((5, False, "any", "", None),)),
        TypeError,
        "str object expected; got int",
    ),
    # The written function hands on every argument in order, never fewer, those it names in
    # the order of the parameters.
    "checker missing argument": (
        lambda: checker((("a", False, "any", "", None), ("b", True, "any", "", None)))(1),
        TypeError,
        "the checker of f() takes its 2 arguments in the order of its parameters, by position or"
        " by name (1 given)",
    ),
    "checker argument by another name": (
        lambda: checker((("a", False, "any", "", None), ("b", True, "any", "", None)))(1, c=2),
        TypeError,
        "the checker of f() takes its 2 arguments in the order of its parameters, by position or"
        " by name (2 given)",
    ),
    "checker arguments by name out of order": (
        lambda: checker((("a", False, "any", "", None), ("b", True, "any", "", None)))(b=2, a=1),
        TypeError,
        "the checker of f() takes its 2 arguments in the order of its parameters, by position or"
        " by name (2 given)",
    ),
    "checker bounds shape": (
        lambda: checker((("a", False, "bounded", "int", (int, 1, None, False)),)),
        TypeError,
        "tuple of classes, two bounds, openness and a message object expected; got tuple",
    ),
}


@pytest.mark.parametrize("call, error, message", CASES.values(), ids=CASES.keys())
def test_refusal(call, error, message):
    with pytest.raises(BaseException) as raised:
        call()
    assert type(raised.value) is error
    assert str(raised.value) == message


def test_collect_batch_returns_the_refusal_of_a_non_iterator():
    items, outcome, error = parsers.collect_batch(5, 1, None)
    assert (items, outcome) == ([], 2)
    assert type(error) is TypeError
    assert str(error) == "'int' object is not an iterator"


# A bounded number: at least 1 (an int), or above 0 and at most 1 (an int or a float), the
# latter refused with a message of its own.
_AT_LEAST_ONE = ("n", False, "bounded", "int", (int, 1, None, False, None))
_FRACTION = (
    "x",
    False,
    "bounded",
    "float",
    ((int, float), 0, 1, True, ValueError("x must lie in (0, 1]")),
)


@pytest.mark.parametrize(
    ("row", "value", "error", "message"),
    [
        (_AT_LEAST_ONE, 1, None, None),
        (_AT_LEAST_ONE, 10**30, None, None),
        (_AT_LEAST_ONE, 0, ValueError, "f(): argument 'n': n must be at least 1"),
        (_AT_LEAST_ONE, True, TypeError, "f(): argument 'n': int object expected; got bool"),
        (_AT_LEAST_ONE, 1.0, TypeError, "f(): argument 'n': int object expected; got float"),
        (_FRACTION, 1, None, None),
        (_FRACTION, 0.5, None, None),
        (_FRACTION, 0, ValueError, "f(): argument 'x': x must lie in (0, 1]"),
        (_FRACTION, 1.0000001, ValueError, "f(): argument 'x': x must lie in (0, 1]"),
        (_FRACTION, math.nan, ValueError, "f(): argument 'x': x must lie in (0, 1]"),
        (_FRACTION, "1", TypeError, "f(): argument 'x': float object expected; got str"),
    ],
)
def test_a_bounded_number(row, value, error, message):
    if error is None:
        assert checker((row,))(value) == (value,)
        return
    with pytest.raises(error) as raised:
        checker((row,))(value)
    assert str(raised.value) == message


# The memory's and the facade's checkers name a refused argument alone; a bound's message or a
# parameter's own ("{}" the type's name) names it already and is raised as it is.
@pytest.mark.parametrize(
    ("row", "value", "error", "message"),
    [
        (_AT_LEAST_ONE, 0, ValueError, "n must be at least 1"),
        (_AT_LEAST_ONE, "1", TypeError, "n: int object expected; got str"),
        (
            ("n", False, "bounded", "n must be int, not {}", (int, 1, None, False, None)),
            True,
            TypeError,
            "n must be int, not bool",
        ),
        (
            ("s", False, "instance", "s has the wrong type: {}", str),
            3,
            TypeError,
            "s has the wrong type: int",
        ),
    ],
)
def test_a_refusal_that_names_the_argument_alone(row, value, error, message):
    with pytest.raises(error) as raised:
        api.checker("f", (row,), "argument")(value)
    assert str(raised.value) == message


def test_a_checker_takes_the_arguments_by_name_in_order():
    rows = (("a", False, "any", "", None), ("b", True, "integer", "int", None))
    assert checker(rows)(a=1, b=2) == (1, 2)
    assert checker(rows)(1, b=2) == (1, 2)
    with pytest.raises(TypeError, match="^f\\(\\): argument 'b': int object expected; got str$"):
        checker(rows)(a=1, b="2")


def test_a_parameters_own_message_is_raised_as_it_is_by_any_checker():
    # "{type}" shows the type as the package's type errors show it, "{}" as its name.
    rows = (
        ("b", False, "instance", "bool object expected; got {type}", bool),
        ("s", False, "instance", "s has the wrong type: {}", str),
    )
    with pytest.raises(TypeError, match="^bool object expected; got None$"):
        checker(rows)(None, "s")
    with pytest.raises(TypeError, match="^s has the wrong type: NoneType$"):
        checker(rows)(True, None)
