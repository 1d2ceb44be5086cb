"""A load's next batch is made on a worker thread while the batch before is written: the
batches come in order, each made once; the next one is being made before the caller asks for
it; a failure of the walk comes after the batches made before it; and leaving, on an error or
a cancellation too, waits for a batch still being made, so the walk is never running when its
owner closes it."""

import asyncio
import threading

import pytest

from pavix.db.load._batches_ahead import BatchesAhead

WAIT = 60  # seconds: a bound for events that come at once, never reached on a sound run


def walk(batches, log, failing_at=None):
    for index, batch in enumerate(batches):
        if index == failing_at:
            raise ValueError(f"batch {index} cannot be read")
        log.append(("walked", index, threading.get_ident()))
        yield batch


async def taken(ahead):
    async with ahead:
        return [made async for made in ahead]


def test_batches_come_in_order_each_made_once_on_another_thread():
    log = []
    made = asyncio.run(taken(BatchesAhead(walk([[1, 2], [3], [4, 5, 6]], log), sum)))
    assert made == [3, 3, 15]
    assert [entry[1] for entry in log] == [0, 1, 2]
    assert threading.get_ident() not in {entry[2] for entry in log}


def test_the_next_batch_is_made_while_the_caller_writes_the_one_before():
    second_made = threading.Event()

    def prepare(batch):
        if batch == "second":
            second_made.set()
        return batch

    async def load():
        async with BatchesAhead(iter(["first", "second"]), prepare) as ahead:
            first = await anext(ahead)
            # The caller is "writing" the first batch and has not asked for the second.
            made_meanwhile = await asyncio.to_thread(second_made.wait, WAIT)
            return first, made_meanwhile, [rest async for rest in ahead]

    assert asyncio.run(load()) == ("first", True, ["second"])


def test_a_failure_of_the_walk_comes_after_the_batches_before_it():
    log = []
    got = []

    async def load():
        async with BatchesAhead(walk([[1], [2], [3]], log, failing_at=2), len) as ahead:
            async for made in ahead:
                got.append(made)

    with pytest.raises(ValueError, match="batch 2 cannot be read"):
        asyncio.run(load())
    assert got == [1, 1]


class ReleasedOnLeaving(BatchesAhead):
    """Lets the batch being made go on only once the caller has begun to leave."""

    def __init__(self, batches, prepare, release):
        super().__init__(batches, prepare)
        self._release = release

    async def __aexit__(self, *exc):
        self._release.set()
        await super().__aexit__(*exc)


@pytest.mark.parametrize("ending", ["error", "cancellation"])
def test_leaving_waits_for_the_batch_being_made(ending):
    entered, release, finished = threading.Event(), threading.Event(), threading.Event()

    def batches():
        yield 1
        entered.set()
        release.wait(WAIT)
        yield 2
        finished.set()

    walk_of = batches()

    async def load():
        try:
            async with ReleasedOnLeaving(walk_of, lambda batch: batch, release) as ahead:
                await anext(ahead)
                await asyncio.to_thread(entered.wait, WAIT)  # batch 2 is being walked
                if ending == "error":
                    raise RuntimeError("the write failed")
                asyncio.current_task().cancel()
                await asyncio.sleep(WAIT)
        finally:
            # The owner closes its walk: refused while another thread runs it.
            walk_of.close()

    expected = RuntimeError if ending == "error" else asyncio.CancelledError
    with pytest.raises(expected):
        asyncio.run(load())
    assert release.is_set() and not finished.is_set()


def test_leaving_waits_on_the_loop_without_blocking_it():
    # The memory's loop serves the handle's other calls while a load leaves.
    entered, release = threading.Event(), threading.Event()
    served = []

    def batches():
        yield 1
        entered.set()
        release.wait(WAIT)
        yield 2

    async def other_call():
        served.append("served")
        release.set()

    async def load():
        async with BatchesAhead(batches(), lambda batch: batch) as ahead:
            await anext(ahead)
            await asyncio.to_thread(entered.wait, WAIT)  # batch 2 is being walked
            asyncio.get_running_loop().call_soon(asyncio.ensure_future, other_call())
        return served

    assert asyncio.run(load()) == ["served"]
    assert release.is_set()
