"""The bridge's awaitable refuses what a coroutine's throw() refuses, with its message."""

import pytest
from pavix.pavixcore.parsers import NextItem

from pavix.types.content import TagSyntax


def outcome(throw, value):
    try:
        throw(value)
    except BaseException as error:  # the thrown exception or the refusal
        return type(error), str(error)
    return None


async def not_started():
    pass


@pytest.mark.parametrize(
    "value", [1, "x", None, TagSyntax.TMX_14, object(), ValueError("v"), ValueError, KeyError]
)
def test_throw_into_an_awaitable_that_has_not_run(value):
    coroutine = not_started()
    try:
        expected = outcome(coroutine.throw, value)
    finally:
        coroutine.close()
    awaitable = NextItem.__new__(NextItem)
    assert outcome(awaitable.throw, value) == expected
