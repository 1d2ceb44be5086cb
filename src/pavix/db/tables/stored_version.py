"""Whether the database holds a translation memory this package can serve, read as each
connection is lent.

The pool proves a connection alive as it lends it with one statement of its own; the memory's
pool reads the stored schema version with that statement instead of an empty one, so every
call knows, at no cost of a round trip, whether the database holds a memory at all (setup may
never have run there, or its tables were dropped), whether its schema is newer than this
package knows, and whether its stored version is one a pavix wrote. Every call but ``setup``
refuses these with a pavix error before its first statement (``borrowing.lend``); a table
dropped after the check is said by the error the server then raises
(``borrowing.server_fault``). A server that answers the check with an error of its own (a
role without the privilege to read the memory's tables) is no dead connection: the error is
kept with the connection, and the call raises it (``borrowing.lend``).
"""

from __future__ import annotations

import weakref
from typing import Any

import psycopg

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.tables.schema import CURRENT_VERSION

__all__ = [
    "check_refused",
    "found_version",
    "note_refused",
    "read_as_lent",
    "refusal",
    "undefined_table",
]

_READ = "SELECT value FROM _pavix_meta WHERE key = 'schema_version'"
# What a connection's last check found: the stored version, the stored text when it is no
# number, None for a database that holds no memory, or the error the server answered the check
# with. A connection of a pool that makes no such check (the caller's own) has no entry.
_FOUND: weakref.WeakKeyDictionary[Any, int | str | BaseException | None] = (
    weakref.WeakKeyDictionary()
)
# The server's code for a statement naming a relation that does not exist.
_UNDEFINED_TABLE = "42P01"


def undefined_table(error: BaseException) -> bool:
    """Whether the server refused a statement for naming a table that does not exist: every
    statement of a call names only the memory's own tables."""
    return getattr(error, "sqlstate", None) == _UNDEFINED_TABLE


async def read_as_lent(conn: Any) -> None:
    """Proves ``conn`` alive, as the pool's own check does (one statement outside any
    transaction), by reading the stored schema version; raises what the connection raises
    unless it is only that the memory's table is missing."""
    await conn.set_autocommit(True)
    try:
        cursor = await conn.execute(_READ)
        row = await cursor.fetchone()
    except psycopg.errors.UndefinedTable:
        _FOUND[conn] = None
        return
    finally:
        if not conn.closed:
            await conn.set_autocommit(False)
    _FOUND[conn] = _version(None if row is None else row[0])


def _version(value: Any) -> int | str | None:
    if value is None:  # no row: the table is there, no setup wrote it
        return None
    try:
        return int(str(value))
    except ValueError:  # a value no setup wrote
        return str(value)


def note_refused(conn: Any, error: BaseException) -> None:
    """Keeps the error the server answered the check of ``conn`` with (without the frames it
    was raised through, which hold the connection)."""
    _FOUND[conn] = error.with_traceback(None)


def check_refused(conn: Any) -> BaseException | None:
    """The error the server answered the last check of ``conn`` with, if it did."""
    found = _found(conn)
    return found if isinstance(found, BaseException) else None


def found_version(conn: Any) -> int | None:
    """The schema version the last check of ``conn`` found, if it found one: what a call may
    ask of the memory's tables beyond what every version has."""
    found = _found(conn)
    return found if type(found) is int else None


def _found(conn: Any) -> int | str | BaseException | None:
    try:
        return _FOUND.get(conn)
    except TypeError:  # no connection a pool lent (a caller's own, or none)
        return None


def refusal(pool: Any, conn: Any) -> Exception | None:
    """The pavix error a call raises on ``conn`` of ``pool``, as its last check found the
    database: none for a memory of this package's schema, or for a connection never checked
    or whose check the server refused (``check_refused``)."""
    try:
        version = _FOUND[conn]
    except (KeyError, TypeError):
        return None
    if version is None:
        return make_error(ErrorCode.memory_not_set_up, pool.name)
    if isinstance(version, str):
        return make_error(ErrorCode.memory_schema_version_unreadable, pool.name, version)
    if isinstance(version, BaseException):
        return None
    if version > CURRENT_VERSION:
        return make_error(ErrorCode.memory_schema_newer, pool.name, version, CURRENT_VERSION)
    return None
