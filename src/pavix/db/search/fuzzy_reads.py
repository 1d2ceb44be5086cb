"""How the pages of the fuzzy tier are read, by the density of their scope.

The trigram index serves a query that is similar to few stored rows of its locale pair: the
server finds them through it and computes each one's similarity twice (the operator's recheck,
then the score). A query similar to most of them (a memory of near-identical sources) gains
nothing from the index: its tier scans the pair's rows and computes each score once, in
parallel where the server allows. Which costs less comes from the columns' statistics: the
shares of the table's rows the index finds for the query (each of them rechecked, in its scope
or not) and that it is similar to, and the part of the rows in the query's scope
(``SCAN_ROWS_PER_SIMILARITY``), read once per query text and call; a table too small for it to
matter (``MIN_DENSE_ROWS``) and one without statistics take the index.

When searches of one call read a dense scope (a locale pair and a placeholder signature) for two
or more query texts in one stage, the server lists the scope's trigrams once, and every such
query is scored here (``pavix.pavixcore.db.TrigramListing``) exactly as similarity() scores
it; the rows of each page are then fetched by id. A scope of more rows than ``MAX_LISTED_ROWS``
is read by each query on the server instead. Whichever way a page is read, it holds the same
rows in the same order.
"""

from __future__ import annotations

import copy
from collections.abc import Iterable
from dataclasses import replace
from typing import Any

from pavix.db import queries
from pavix.db.search import search_stages
from pavix.db.search.search_stages import FuzzyRead, Read
from pavix.db.tables import schema, stored_version
from pavix.pavixcore import db as _db

__all__ = [
    "MAX_LISTED_ROWS",
    "MIN_DENSE_ROWS",
    "SCAN_ROWS_PER_SIMILARITY",
    "FuzzyReads",
    "keyset_tail",
]

# The scan passes this many rows by its plain conditions (locale, signature) in the time the
# server computes one similarity: a scope's scan costs one similarity per row of the scope and
# one per this many other rows of the table, where the index costs one per row of the table its
# trigrams find (the operator's recheck, whatever the row's scope) and one more per candidate.
SCAN_ROWS_PER_SIMILARITY = 50
# In a table of fewer rows either way is quick, and the statistics of a small table are thin:
# the index is read.
MIN_DENSE_ROWS = 500
# A scope is listed only up to this many rows: its listing (about 300 bytes a row) and its
# trigram sets (about 300 bytes a row) are held here while the call runs.
MAX_LISTED_ROWS = 100_000


def keyset_tail(row: Any) -> tuple[Any, ...]:
    """The keyset of a page's row after its leading rank: use, update time, the fixed order of
    the stored rows (key, source, translation, neighbouring sources) and the id."""
    return (
        row.page_usage_count,
        row.page_updated_at,
        row.unit_key,
        row.source_text,
        row.target_text,
        row.previous_source,
        row.next_source,
        row.id,
    )


_KEYSET_LENGTH = 9


class _Listing:
    """A dense scope's trigram listing and the query texts it was made for."""

    __slots__ = ("listing", "positions", "trigrams", "rankings")

    def __init__(self, listing: Any, texts: list[str], trigrams: list[str]) -> None:
        self.listing = listing
        self.positions = {text: position for position, text in enumerate(texts, 1)}
        self.trigrams = dict(zip(texts, trigrams, strict=True))
        self.rankings: dict[tuple[str, float, bool], Any] = {}

    def ranking(self, read: FuzzyRead) -> Any:
        key = (read.match_text, read.threshold, read.token_form_only)
        if key not in self.rankings:
            self.rankings[key] = self.listing.rank(
                self.trigrams[read.match_text],
                self.positions[read.match_text],
                read.threshold,
                read.token_form_only,
            )
        return self.rankings[key]


def _scope(read: FuzzyRead) -> tuple[str, str, str]:
    return (read.source_locale, read.target_locale, read.signature)


def _known_as(read: FuzzyRead) -> tuple[str, str, str, str]:
    return (*_scope(read), read.match_text)


class FuzzyReads:
    """The fuzzy pages of one call's searches: the shares its query texts have of their
    scopes (read once each), and the scopes it has listed."""

    __slots__ = ("_shares", "_asked", "_listings")

    def __init__(self) -> None:
        # A query's scope and match text to the table's rows, the shares of them the index
        # finds for the text and that it is similar to, and the scope's part of them; None
        # without statistics.
        self._shares: dict[tuple[str, str, str, str], tuple[float, ...] | None] = {}
        self._asked: list[tuple[str, list[tuple[str, str, str]]]] = []
        self._listings: dict[tuple[str, str, str], _Listing] = {}

    def first_reads(self, reads: Iterable[FuzzyRead]) -> list[Read]:
        """The statistics reads the fuzzy reads of a stage need first: one per source locale
        with queries not known yet."""
        unknown: dict[str, dict[tuple[str, str, str], None]] = {}
        for read in reads:
            if _known_as(read) not in self._shares:
                key = (read.match_text, read.signature, read.target_locale)
                unknown.setdefault(read.source_locale, {})[key] = None
        self._asked = [(locale, list(keys)) for locale, keys in unknown.items()]
        return [
            Read(
                queries.SIMILAR_SHARE_QUERY,
                (schema.partition_name_for_locale(locale), *map(list, zip(*keys, strict=True))),
            )
            for locale, keys in self._asked
        ]

    def take_first_reads(self, found: list[Any]) -> None:
        for (locale, keys), rows in zip(self._asked, found, strict=True):
            for text, signature, target_locale in keys:
                self._shares[(locale, target_locale, signature, text)] = None
            for position, stored_rows, found_share, similar_share, scope_part in rows:
                text, signature, target_locale = keys[position - 1]
                known = (
                    float(stored_rows),
                    float(found_share),
                    float(similar_share),
                    1.0 if scope_part is None else float(scope_part),
                )
                self._shares[(locale, target_locale, signature, text)] = known
        self._asked = []

    def _dense(self, read: FuzzyRead) -> bool:
        """Whether a scan of the read's scope costs the server less than its trigram index,
        in similarities computed."""
        known = self._shares.get(_known_as(read))
        if known is None:
            return False
        stored_rows, found_share, similar_share, scope_part = known
        # Each row the index finds is rechecked, whatever its scope, and each similar row of
        # the scope scored: as many as it holds, where the query's neighbours are its own.
        scope_rows = scope_part * stored_rows
        by_index = found_share * stored_rows + min(similar_share * stored_rows, scope_rows)
        by_scan = scope_rows + stored_rows / SCAN_ROWS_PER_SIMILARITY
        return stored_rows >= MIN_DENSE_ROWS and by_scan < by_index

    def _listable(self, read: FuzzyRead) -> bool:
        known = self._shares.get(_known_as(read))
        return known is not None and known[0] * known[3] <= MAX_LISTED_ROWS

    async def answer(self, conn: Any, reads: list[FuzzyRead]) -> list[list[Any]]:
        """The rows of each fuzzy read, in order."""
        # A memory whose rows say whether their translation can be carried over leaves out
        # those that cannot where a read allows it; an older one (not yet migrated while this
        # call runs) holds no such column.
        recorded = (stored_version.found_version(conn) or 0) >= schema.MAPS_TO_SOURCE_VERSION
        reads = [
            read if recorded or not read.may_apply_only else replace(read, may_apply_only=False)
            for read in reads
        ]
        dense = [self._dense(read) for read in reads]
        # Scopes read densely for two or more texts in this stage are listed, once per call.
        texts_by_scope: dict[tuple[str, str, str], dict[str, None]] = {}
        for read, is_dense in zip(reads, dense, strict=True):
            if is_dense and _scope(read) not in self._listings and self._listable(read):
                texts_by_scope.setdefault(_scope(read), {})[read.match_text] = None
        listed = {scope: list(texts) for scope, texts in texts_by_scope.items() if len(texts) > 1}
        served = [
            is_dense
            and (_scope(read) in listed or _scope(read) in self._listings)
            and read.match_text in listed.get(_scope(read), self._positions(read))
            for read, is_dense in zip(reads, dense, strict=True)
        ]
        statements = [
            _statement(read, is_dense)
            for read, is_dense, by_listing in zip(reads, dense, served, strict=True)
            if not by_listing
        ]
        listings = []
        for (source_locale, target_locale, signature), texts in listed.items():
            listings += [
                Read(
                    queries.LIST_SCOPE_TRIGRAMS_QUERY,
                    (texts, signature, source_locale, target_locale),
                    binary=True,
                ),
                Read(queries.QUERY_TRIGRAMS_QUERY, (texts,)),
            ]
        found = await search_stages.send_reads(conn, [*listings, *statements])
        for index, (scope, texts) in enumerate(listed.items()):
            ((listing,),) = found[2 * index]
            trigrams = [row[0] for row in found[2 * index + 1]]
            self._listings[scope] = _Listing(_db.TrigramListing(listing), texts, trigrams)
        pages = iter(found[len(listings) :])
        by_listing = await self._listed_pages(
            conn, [read for read, chosen in zip(reads, served, strict=True) if chosen]
        )
        listed_pages = iter(by_listing)
        return [next(listed_pages) if chosen else next(pages) for chosen in served]

    def _positions(self, read: FuzzyRead) -> dict[str, int]:
        listing = self._listings.get(_scope(read))
        return {} if listing is None else listing.positions

    async def _listed_pages(self, conn: Any, reads: list[FuzzyRead]) -> list[list[Any]]:
        """The pages of reads served by a listing: ranked here, their rows fetched by id."""
        if not reads:
            return []
        taken = []
        # The ids of each statement and source locale: the rest of a tier asks for the rows
        # that may apply only.
        wanted: dict[tuple[str, str], dict[str, None]] = {}
        for read in reads:
            ranking = self._listings[_scope(read)].ranking(read)
            page = (
                ranking.take(0, read.page_size)
                if read.after is None
                else ranking.take(read.page_size, None)
            )
            taken.append(page)
            ids = wanted.setdefault((_rows_statement(read), read.source_locale), {})
            for unit_id, _ in page:
                ids[unit_id] = None
        keys = list(wanted)
        fetched = await search_stages.send_reads(
            conn,
            [
                Read(statement, (list(wanted[statement, locale]), locale), candidates=True)
                for statement, locale in keys
            ],
        )
        rows = {
            (statement, locale, row.id): row
            for (statement, locale), found in zip(keys, fetched, strict=True)
            for row in found
        }
        pages = []
        for read, page in zip(reads, taken, strict=True):
            built = []
            for unit_id, score in page:
                # A row left out (it applies to no query) is not in the page.
                found = rows.get((_rows_statement(read), read.source_locale, unit_id))
                if found is None:
                    continue
                row = copy.copy(found)
                row.score = score
                built.append(row)
            pages.append(built)
        return pages


def _rows_statement(read: FuzzyRead) -> str:
    if read.may_apply_only:
        return queries.FETCH_FUZZY_REST_ROWS_QUERY
    return queries.FETCH_FUZZY_ROWS_QUERY


def _statement(read: FuzzyRead, dense: bool) -> Read:
    head = (read.match_text, read.signature, read.source_locale, read.target_locale)
    if dense:
        if read.may_apply_only:
            # Of the rows that may apply, all: the first page's are known by their ids.
            statement, bounds = queries.DENSE_FUZZY_REST_MATCH_QUERY, (None, 0)
        else:
            statement = (
                queries.TOKEN_FORM_DENSE_FUZZY_MATCH_QUERY
                if read.token_form_only
                else queries.DENSE_FUZZY_MATCH_QUERY
            )
            bounds = (read.page_size, 0) if read.after is None else (None, read.page_size)
        return Read(statement, (*head, *bounds, read.threshold), candidates=True, prepare=True)
    if read.may_apply_only:
        statement = queries.FUZZY_REST_MATCH_QUERY
    elif read.token_form_only:
        statement = queries.TOKEN_FORM_FUZZY_MATCH_QUERY
    else:
        statement = queries.FUZZY_MATCH_QUERY
    leading = (read.match_text, read.match_text, read.signature, read.source_locale)
    leading += (read.target_locale, read.threshold)
    if read.after is None:
        rest: tuple[Any, ...] = (*(None,) * _KEYSET_LENGTH, read.page_size)
    else:
        # No limit: the server hands over the rest of the tier in one ordered pass.
        rest = (read.after.score, *keyset_tail(read.after), None)
    return Read(statement, (*leading, *rest), candidates=True, prepare=True)
