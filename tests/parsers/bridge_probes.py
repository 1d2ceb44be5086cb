"""Sources and recorders for driving the extraction bridge in tests."""

import asyncio
import threading

# Every test that awaits a bridge does so under this bound: a fault shows as a failure, not
# as a hung run.
TIMEOUT = 5.0


def run(coroutine, timeout=TIMEOUT):
    async def bounded():
        return await asyncio.wait_for(coroutine, timeout)

    return asyncio.run(bounded())


def kind_of(batch):
    """A batch as the tests compare it: its kind and the number of items it carries."""
    size = len(batch.items) if batch.items else 0
    if batch.window_done:
        return ("marker",)
    if batch.error is not None:
        return ("error", size)
    if batch.done:
        return ("end", size)
    return ("items", size)


def record_runs(bridge):
    """Records the batches each producer run hands over: a list of lists, one per run."""
    runs = []
    start, put = bridge._start, bridge._put

    def recording_start(max_batches):
        runs.append([])
        start(max_batches)

    def recording_put(loop, batch):
        runs[-1].append(kind_of(batch))
        return put(loop, batch)

    bridge._start = recording_start
    bridge._put = recording_put
    return runs


class CountingSource:
    """An item iterator over range(size) that may fail, block or refuse to be closed."""

    def __init__(self, size, fail_at=None, error=None):
        self.size = size
        self.fail_at = fail_at
        self.error = error or LookupError(f"failed at {fail_at}")
        self.taken = 0
        self.closed = 0
        self.threads = set()
        self.close_threads = set()
        self.gate = threading.Event()
        self.gate.set()
        self.taken_when_closed = None

    def __iter__(self):
        return self

    def __next__(self):
        self.threads.add(threading.get_ident())
        if not self.gate.wait(TIMEOUT):
            raise TimeoutError("the test never opened the gate")
        if self.fail_at is not None and self.taken == self.fail_at:
            raise self.error
        if self.taken >= self.size:
            raise StopIteration
        self.taken += 1
        return self.taken - 1

    def close(self):
        self.closed += 1
        self.close_threads.add(threading.get_ident())
        self.taken_when_closed = self.taken


async def consume(bridge, limit=None):
    """The items of the bridge, up to `limit`, and how the iteration ended."""
    items = []
    try:
        while limit is None or len(items) < limit:
            items.append(await bridge.__anext__())
    except StopAsyncIteration:
        return items, "end"
    return items, "limit"
