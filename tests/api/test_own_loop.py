"""A blocking form runs its coroutine on an event loop of its own; called where a loop runs,
it fails and closes the coroutine, which is then never reported as left unawaited."""

import asyncio

import pytest

from pavix._coroutines.own_loop import run_on_own_loop


async def _answer():
    await asyncio.sleep(0)
    return 42


def test_the_result_of_the_coroutine_is_returned():
    assert run_on_own_loop(_answer()) == 42


def test_inside_a_running_loop_it_fails_and_closes_the_coroutine():
    operation = _answer()

    async def inside():
        with pytest.raises(RuntimeError):
            run_on_own_loop(operation)

    asyncio.run(inside())
    # A closed coroutine has no frame left: nothing warns that it was never awaited.
    assert operation.cr_frame is None
