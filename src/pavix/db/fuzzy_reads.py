"""How the pages of the fuzzy tier are read, by the density of their scope.

The trigram index serves a query that is similar to few stored rows of its locale pair: the
server finds them through it and computes each one's similarity twice (the operator's recheck,
then the score). A query similar to most of them (a memory of near-identical sources) gains
nothing from the index: its tier scans the pair's rows and computes each score once, in
parallel where the server allows. Which it is comes from the column's statistics, as the share
of stored match texts the query is similar to (``DENSE_SHARE``), read once per query text and
call; a table too small for it to matter (``MIN_DENSE_ROWS``) and one without statistics take
the index.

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
from typing import Any

from pavix.db import queries, schema, search_stages
from pavix.db.search_stages import FuzzyRead, Read
from pavix.pavixcore import db as _db

__all__ = ["DENSE_SHARE", "MAX_LISTED_ROWS", "MIN_DENSE_ROWS", "FuzzyReads", "keyset_tail"]

# A query is read by a scan of its scope when the statistics say it is similar to at least
# this share of the stored match texts: the index then costs two similarities per candidate
# where the scan costs one per row, beside the index's own work and a scan the server can share
# among its workers.
DENSE_SHARE = 0.3
# Below this many stored rows either way is quick, and the statistics of a small table are
# thin: the index is read.
MIN_DENSE_ROWS = 2_000
# A scope is listed only up to this many stored rows: its listing (about 300 bytes a row) and
# its trigram sets (about 300 bytes a row) are held here while the call's stage runs.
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


class FuzzyReads:
    """The fuzzy pages of one call's searches: the shares its query texts have of their
    scopes (read once each), and the scopes it has listed."""

    __slots__ = ("_shares", "_asked", "_listings")

    def __init__(self) -> None:
        # (source locale, match text) to (share, the unit table's rows), or None without
        # statistics.
        self._shares: dict[tuple[str, str], tuple[float, float] | None] = {}
        self._asked: list[tuple[str, list[str]]] = []
        self._listings: dict[tuple[str, str, str], _Listing] = {}

    def first_reads(self, reads: Iterable[FuzzyRead]) -> list[Read]:
        """The statistics reads the fuzzy reads of a stage need first: one per source locale
        whose texts are not known yet."""
        unknown: dict[str, dict[str, None]] = {}
        for read in reads:
            if (read.source_locale, read.match_text) not in self._shares:
                unknown.setdefault(read.source_locale, {})[read.match_text] = None
        self._asked = [(locale, list(texts)) for locale, texts in unknown.items()]
        return [
            Read(
                queries.SIMILAR_SHARE_QUERY,
                (schema.partition_name_for_locale(locale), texts),
            )
            for locale, texts in self._asked
        ]

    def take_first_reads(self, found: list[Any]) -> None:
        for (locale, texts), rows in zip(self._asked, found, strict=True):
            for text in texts:
                self._shares[(locale, text)] = None
            for position, stored_rows, share in rows:
                self._shares[(locale, texts[position - 1])] = (float(share), float(stored_rows))
        self._asked = []

    def _dense(self, read: FuzzyRead) -> bool:
        known = self._shares.get((read.source_locale, read.match_text))
        if known is None:
            return False
        share, stored_rows = known
        return stored_rows >= MIN_DENSE_ROWS and share >= DENSE_SHARE

    def _listable(self, read: FuzzyRead) -> bool:
        known = self._shares.get((read.source_locale, read.match_text))
        return known is not None and known[1] <= MAX_LISTED_ROWS

    async def answer(self, conn: Any, reads: list[FuzzyRead]) -> list[list[Any]]:
        """The rows of each fuzzy read, in order."""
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
        wanted: dict[str, dict[str, None]] = {}
        for read in reads:
            ranking = self._listings[_scope(read)].ranking(read)
            page = (
                ranking.take(0, read.page_size)
                if read.after is None
                else ranking.take(read.page_size, None)
            )
            taken.append(page)
            ids = wanted.setdefault(read.source_locale, {})
            for unit_id, _ in page:
                ids[unit_id] = None
        locales = list(wanted)
        fetched = await search_stages.send_reads(
            conn,
            [
                Read(
                    queries.FETCH_FUZZY_ROWS_QUERY, (list(wanted[locale]), locale), candidates=True
                )
                for locale in locales
            ],
        )
        rows = {
            (locale, row.id): row
            for locale, found in zip(locales, fetched, strict=True)
            for row in found
        }
        pages = []
        for read, page in zip(reads, taken, strict=True):
            built = []
            for unit_id, score in page:
                row = copy.copy(rows[(read.source_locale, unit_id)])
                row.score = score
                built.append(row)
            pages.append(built)
        return pages


def _statement(read: FuzzyRead, dense: bool) -> Read:
    head = (read.match_text, read.signature, read.source_locale, read.target_locale)
    if dense:
        statement = (
            queries.TOKEN_FORM_DENSE_FUZZY_MATCH_QUERY
            if read.token_form_only
            else queries.DENSE_FUZZY_MATCH_QUERY
        )
        bounds = (read.page_size, 0) if read.after is None else (None, read.page_size)
        return Read(statement, (*head, *bounds, read.threshold), candidates=True, prepare=True)
    statement = (
        queries.TOKEN_FORM_FUZZY_MATCH_QUERY if read.token_form_only else queries.FUZZY_MATCH_QUERY
    )
    leading = (read.match_text, read.match_text, read.signature, read.source_locale)
    leading += (read.target_locale, read.threshold)
    if read.after is None:
        rest: tuple[Any, ...] = (*(None,) * _KEYSET_LENGTH, read.page_size)
    else:
        # No limit: the server hands over the rest of the tier in one ordered pass.
        rest = (read.after.score, *keyset_tail(read.after), None)
    return Read(statement, (*leading, *rest), candidates=True, prepare=True)
