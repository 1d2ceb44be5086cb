"""Errors raised through the one error route on the user's roads: each raises the class and
the text the interpreter's own objects raise for the same fault, where such an object exists,
and the system's own text where not."""

from __future__ import annotations

import asyncio
import dataclasses
from decimal import Decimal

import pytest
from pavix.pavixcore import plural_rules as _plural_engine
from pavix.pavixcore import records as _records

from pavix.messages.plural_rules import DecimalQuantity
from pavix.parsers import interchange
from pavix.stream import async_ as stream_async
from pavix.tabular import ColumnSelector

# A frozen dataclass of the same name and fields: what the records mimic.
_Oracle = dataclasses.make_dataclass(
    "ColumnSelector",
    [(name, object, dataclasses.field(default=None)) for name in ("mode", "name", "index")],
    frozen=True,
)


def _raised(call):
    try:
        call()
    except Exception as error:  # noqa: BLE001 - the error itself is what is compared
        return type(error), str(error)
    pytest.fail("no error was raised")


@pytest.mark.parametrize(
    "road",
    [
        lambda cls: cls(bogus=1),
        lambda cls: cls(None, mode=None),
        lambda cls: setattr(cls(), "mode", None),
        lambda cls: delattr(cls(), "name"),
    ],
    ids=["unexpected keyword", "argument given twice", "frozen assignment", "frozen deletion"],
)
def test_a_record_refuses_as_a_frozen_dataclass_does(road):
    assert _raised(lambda: road(ColumnSelector)) == _raised(lambda: road(_Oracle))


@pytest.mark.parametrize("text", ["NaN", "Infinity", "-Infinity"])
def test_a_plural_number_with_no_integer_refuses_as_int_of_a_decimal_does(text):
    assert _raised(lambda: DecimalQuantity.from_value(text)) == _raised(lambda: int(Decimal(text)))


@pytest.mark.parametrize("operand", ["x", "'", "\x7f", "\\"])
def test_a_quoted_argument_is_shown_by_the_interpreters_repr(operand):
    relation = _plural_engine._Relation(operand, None, False, [])
    assert _raised(lambda: relation.matches(DecimalQuantity.from_value(1))) == (
        ValueError,
        f"Unknown CLDR plural operand {operand!r}",
    )


@pytest.fixture
def tmx_reader(corpus):
    path = sorted((corpus / "tmx").glob("*.tmx"))[0]
    return interchange.open_native_reader(str(path), "tmx")


def _tmx_batches(path, batch_size):
    async def drain():
        async for _ in stream_async.tmx_batches(path, batch_size=batch_size):
            pass

    asyncio.run(drain())


@pytest.mark.parametrize(
    ("road", "message"),
    [
        (lambda r, p: list(interchange.iter_native_records(r, batch_size=0)), "at least 1"),
        (lambda r, p: _tmx_batches(p, 0), "at least 1"),
        (lambda r, p: r.read_batch(0), "between 1 and 16384"),
        (lambda r, p: r.read_batch(16385), "between 1 and 16384"),
    ],
)
def test_a_batch_size_out_of_bounds_is_refused(corpus, tmx_reader, road, message):
    path = sorted((corpus / "tmx").glob("*.tmx"))[0]
    assert _raised(lambda: road(tmx_reader, path)) == (ValueError, f"batch_size must be {message}")


def test_the_largest_batch_size_is_taken(tmx_reader):
    assert isinstance(tmx_reader.read_batch(16384), list)


@pytest.mark.parametrize(
    ("value", "minimum", "refused"),
    [(0, 1, True), (1, 1, False), (1023, 1024, True), (10**30, 1, False), (-(10**30), 1, True)],
)
def test_a_lower_bound_compares_as_the_interpreter_does(value, minimum, refused):
    # The Python checks of batch sizes, limits and queue sizes share this native row.
    call = lambda: _records.expect_at_least(value, minimum, "batch_units")  # noqa: E731
    if refused:
        assert _raised(call) == (ValueError, f"batch_units must be at least {minimum}")
    else:
        assert call() is None
