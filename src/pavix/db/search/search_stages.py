"""The match searches of one call, run together on one connection, stage by stage.

Each query's search is a generator: it yields the reads it needs next (a list, answered
together) and is sent their results in the same order, until it returns its results. A call
runs its searches in step: the reads of every search of a stage go to the server together, so
that in pipeline mode a stage costs one round trip whatever the number of queries, and a read
that several searches make alike (a locale's recorded syntaxes) is sent once. A search's own
steps stay in its order, so a query's results are those it gets alone.

A read of a fuzzy tier names what it asks for (``FuzzyRead``) rather than a statement:
``pavix.db.search.fuzzy_reads`` answers it by the scope's density.
"""

from __future__ import annotations

import contextlib
from collections.abc import Generator, Sequence
from dataclasses import dataclass
from typing import Any

from psycopg.rows import class_row

from pavix.pavixcore import records as _records

__all__ = ["FuzzyRead", "Read", "Search", "in_step", "run_searches"]

# The record of a page statement's rows; its home is the handle's module, as the classification
# knows it.
_MatchCandidateRow = _records.build("pavix.db.operations", globals(), "_MatchCandidateRow")


@dataclass(frozen=True, slots=True)
class Read:
    """A statement and its parameters; its rows come as candidate rows (``candidates``) or as
    tuples, in binary form where ``binary``. Page statements are prepared: their texts are the
    same for every query."""

    statement: str
    params: tuple[Any, ...]
    candidates: bool = False
    prepare: bool = False
    binary: bool = False


@dataclass(frozen=True, slots=True)
class FuzzyRead:
    """A page of a query's fuzzy tier: the candidates of ``match_text`` (its placeholder
    ``signature``) among the rows of the locale pair, at least ``threshold`` similar (a
    ``real``), only rows in token form when ``token_form_only``. The first ``page_size`` of
    them, or with ``after`` (the last row of the first page) every one after it; with
    ``may_apply_only`` too, the memory may leave out the rows whose translation can be carried
    over to no query, and hand back rows of the first page among the others."""

    match_text: str
    signature: str
    source_locale: str
    target_locale: str
    threshold: float
    token_form_only: bool
    page_size: int
    after: Any = None
    may_apply_only: bool = False


Request = Read | FuzzyRead
# A search: yields the reads of its next stage, is sent their results, returns its own.
Search = Generator[list[Request], list[Any], Any]


def in_step(searches: Sequence[Search]) -> Search:
    """One search made of several, run in step: each stage holds the reads of every search
    still running; returns their results, in order."""
    results: list[Any] = [None] * len(searches)
    pending: dict[int, list[Request]] = {}
    for index, search in enumerate(searches):
        try:
            pending[index] = next(search)
        except StopIteration as done:
            results[index] = done.value
    while pending:
        reads: list[Request] = []
        spans = {}
        for index, requests in pending.items():
            spans[index] = (len(reads), len(requests))
            reads += requests
        answers = yield reads
        following: dict[int, list[Request]] = {}
        for index, (start, count) in spans.items():
            try:
                following[index] = searches[index].send(answers[start : start + count])
            except StopIteration as done:
                results[index] = done.value
        pending = following
    return results


async def run_searches(conn: Any, search: Search, fuzzy: Any, pipeline: bool) -> Any:
    """Runs ``search`` on ``conn`` to its end: each stage's plain reads sent together (in one
    pipeline when ``pipeline``), its fuzzy reads answered by ``fuzzy``
    (``pavix.db.search.fuzzy_reads.FuzzyReads``); returns the search's result."""
    try:
        requests = next(search)
    except StopIteration as done:
        return done.value
    async with conn.pipeline() if pipeline else contextlib.nullcontext():
        while True:
            answers = await _answer(conn, requests, fuzzy)
            try:
                requests = search.send(answers)
            except StopIteration as done:
                return done.value


async def _answer(conn: Any, requests: list[Request], fuzzy: Any) -> list[Any]:
    plain = [request for request in requests if isinstance(request, Read)]
    reads = [request for request in requests if isinstance(request, FuzzyRead)]
    # The fuzzy reads may first need their scopes' statistics, sent with the plain reads.
    first = fuzzy.first_reads(reads)
    found = await send_reads(conn, [*first, *plain])
    fuzzy.take_first_reads(found[: len(first)])
    plain_rows = iter(found[len(first) :])
    pages = iter(await fuzzy.answer(conn, reads) if reads else [])
    return [next(plain_rows) if isinstance(request, Read) else next(pages) for request in requests]


async def send_reads(conn: Any, reads: list[Read]) -> list[Any]:
    """The rows of each read, in order; reads alike are sent once. The statements are all sent
    before the first result is read: one round trip in pipeline mode."""
    keys = [(read.statement, repr(read.params), read.candidates, read.binary) for read in reads]
    first_of: dict[Any, int] = {}
    for index, key in enumerate(keys):
        first_of.setdefault(key, index)
    cursors: dict[int, Any] = {}
    try:
        for index in first_of.values():
            read = reads[index]
            factory = class_row(_MatchCandidateRow) if read.candidates else None
            cursor = conn.cursor(row_factory=factory) if factory else conn.cursor()
            cursors[index] = cursor
            await cursor.execute(
                read.statement, read.params, prepare=read.prepare or None, binary=read.binary
            )
        rows = {index: await cursor.fetchall() for index, cursor in cursors.items()}
    finally:
        for cursor in cursors.values():
            await cursor.close()
    return [rows[first_of[key]] for key in keys]
