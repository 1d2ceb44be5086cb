"""Stand-ins for connection pools, for paths a real server cannot take here."""

from contextlib import asynccontextmanager


class FakeCursor:
    def __init__(self, pool):
        self._pool = pool
        self._row = None

    async def execute(self, statement, params=None):
        self._pool.events.append(("execute", self._pool.name, statement))
        if statement == "SELECT 1" and self._pool.fail_health:
            raise OSError("server closed the connection")
        wants_version = "server_version_num" in statement and self._pool.version is not None
        self._row = (self._pool.version,) if wants_version else None

    async def fetchone(self):
        return self._row


class FakePool:
    """Stands in for a connection pool: answers the health and version checks, records what
    was run on it and when it was closed, all in one event list shared between pools."""

    def __init__(self, name, events, *, version="160004", fail_health=False):
        self.name = name
        self.events = events
        self.version = version
        self.fail_health = fail_health

    @asynccontextmanager
    async def connection(self):
        yield self

    @asynccontextmanager
    async def cursor(self):
        yield FakeCursor(self)

    async def close(self):
        self.events.append(("close", self.name))
