"""What the reader, writer and checker bindings refuse, with the exact class and message.

These are the native guards behind the public calls: a wrong batch bound, a row of a
forwarding table that cannot be built, an item of the wrong shape handed to a writer, an
awaitable used twice. Each case names the class and the whole message the caller sees.
"""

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
    # The written function hands on every argument by position, never fewer, never by name.
    "checker missing argument": (
        lambda: checker((("a", False, "any", "", None), ("b", True, "any", "", None)))(1),
        TypeError,
        "the checker of f() takes its 2 arguments by position (1 given)",
    ),
    "checker argument by keyword": (
        lambda: checker((("a", False, "any", "", None), ("b", True, "any", "", None)))(1, b=2),
        TypeError,
        "the checker of f() takes its 2 arguments by position (2 given)",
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
