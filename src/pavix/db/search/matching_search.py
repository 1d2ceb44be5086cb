"""The translation memory's match search: one query or a batch, in three tiers (in-context
exact, exact, trigram fuzzy), each read as one page and, when that page leaves the results
short, the rest of the tier in one more statement; each read classified in one native call and
kept by a bounded best-N collector.

A query's search is a generator of the reads it needs, stage by stage
(``pavix.db.search.search_stages``): a match runs one, a batch the searches of a share of its inputs
in step on one connection, so that each stage of every input costs one round trip, and the
fuzzy tiers of inputs over one dense scope are scored from one listing of it
(``pavix.db.search.fuzzy_reads``). An input's results are those it gets matched alone.

`MatchSearch` is the search a `TranslationMemory` holds; the handle's `match` and
`match_batch` check their arguments and hand them to it.
"""

from __future__ import annotations

import dataclasses
import struct
from collections.abc import (
    Iterable,
)
from typing import TYPE_CHECKING, Any

from pavix._matching.query_projection import (
    PROJECTED_TOKEN,
    Ranked,
    best_first,
    merged_results,
    projected_queries,
    projected_query,
)
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.match import MatchResult
from pavix.data.structure import Tags
from pavix.db import queries
from pavix.db._arguments import warn_without_source_locale
from pavix.db.calls import caller_desk
from pavix.db.load import projection_record
from pavix.db.models import MatchInput, MatchRow
from pavix.db.pools.borrowing import reading
from pavix.db.search import search_stages
from pavix.db.search.batch_inputs import BatchInputs
from pavix.db.search.fuzzy_reads import FuzzyReads, keyset_tail
from pavix.db.search.matching import (
    TagSignature,
    canonical_match_text,
    rows_to_match_results,
    tags_signature_from_tags,
)
from pavix.db.search.search_stages import FuzzyRead, Read, Search, _MatchCandidateRow, in_step
from pavix.pavixcore import db as _db
from pavix.pavixcore import records as _records

if TYPE_CHECKING:
    from psycopg import AsyncConnection

__all__ = ["MatchSearch"]


_TIERS = (queries.ICE_MATCH_QUERY, queries.MATCH_QUERY)
_TOKEN_FORM_TIERS = (queries.TOKEN_FORM_ICE_MATCH_QUERY, queries.TOKEN_FORM_MATCH_QUERY)

_SET_THRESHOLD = "SELECT set_config('pg_trgm.similarity_threshold', %s, true)"
# In place of a query's placeholder syntaxes: those the memory recorded for its locale.
_RECORDED: Any = object()

# A batch in pipeline mode matches its inputs this many at a time, each share on one borrowed
# connection in one transaction: the share's stages cost a round trip each, and between shares
# the connection goes back to the pool, so a long batch never keeps other callers waiting for
# longer than one share takes.
BATCH_SHARE = 64


def _candidate_match_limit(limit: int) -> int:
    """How many results that cannot be applied a query keeps in reserve, beyond `limit`."""
    return limit + min(max(3 * limit, 16), 1000)


def _match_page_size(limit: int) -> int:
    """Rows a tier's first page asks for: the reserve's size, at most 512."""
    return min(_candidate_match_limit(limit), 512)


# The keyset of a page after its leading rank: use, update time, the fixed order of the stored
# rows (key, source, translation, neighbouring sources) and the id.
_KEYSET_LENGTH = 9


class _BoundedMatchResults:
    """Up to `limit` applicable results and a bounded reserve of the others, first come first
    kept; but a result whose source is the query letter for letter, found after the others,
    takes the place of the last kept that ranks after it (`best_first`)."""

    __slots__ = ("_limit", "_fallback_limit", "_safe", "_fallback")

    def __init__(self, limit: int) -> None:
        self._limit = limit
        self._fallback_limit = _candidate_match_limit(limit)
        self._safe: list[Ranked] = []
        self._fallback: list[Ranked] = []

    def add(self, ranked: Iterable[Ranked]) -> None:
        for entry in ranked:
            # Each a (result, own source) pair, as the page's classification gives them.
            result = entry[0] if isinstance(entry, tuple) and len(entry) == 2 else None
            if not isinstance(result, MatchResult):
                raise make_error(ErrorCode.result_must_matchresult_not, type(entry).__name__)
            if result.can_apply:
                _keep(self._safe, self._limit, entry)
            else:
                _keep(self._fallback, self._fallback_limit, entry)

    @property
    def full(self) -> bool:
        return len(self._safe) >= self._limit

    @property
    def limit(self) -> int:
        return self._limit

    @property
    def holds_own_source(self) -> bool:
        """Whether an applicable result kept is of a source that is the query letter for
        letter."""
        return any(own_source for _, own_source in self._safe)

    def finish(self) -> list[Ranked]:
        return best_first(self._safe + self._fallback)[: self._limit]


def _keep(kept: list[Ranked], bound: int, entry: Ranked) -> None:
    if len(kept) < bound:
        kept.append(entry)
        return
    if not entry[1] or not kept:
        return
    last = best_first(kept)[-1]
    if best_first([last, entry])[0] is entry:
        kept.remove(last)
        kept.append(entry)


def _as_real(threshold: float) -> float:
    """The threshold rounded to the server's `real`, in which similarity() is computed: a
    candidate exactly at the threshold then passes both the trigram operator and the filter."""
    return struct.unpack("f", struct.pack("f", threshold))[0]


def _warn_once_without_source_locale(item: Any, warned: set[str]) -> None:
    """Warns of the first input of a batch that has no source locale."""
    if isinstance(item, dict) and item.get("source_locale") == "" and not warned:
        warned.add("")
        warn_without_source_locale("match_batch")


def _required_match_value(item: dict[str, Any], key: str) -> str:
    """The text stored under `key` of a batch input."""
    value = item.get(key)
    if not isinstance(value, str):
        raise make_error(ErrorCode.match_input_missing, key)
    _records.expect_stored_text(value, f"match input {key!r}")
    return value


def _optional_match_value(item: dict[str, Any], key: str) -> str:
    value = item.get(key, "")
    if not isinstance(value, str):
        raise make_error(ErrorCode.match_input_must_str_not, key, type(value).__name__)
    _records.expect_stored_text(value, f"match input {key!r}")
    return value


def _match_input_values(item: Any) -> tuple[str, str, str, str, str]:
    """The texts of one input of a batch, read as the batch reaches it."""
    if not isinstance(item, dict):
        raise make_error(ErrorCode.match_argument_wrong_type, "match input", type(item).__name__)
    return (
        _required_match_value(item, "source"),
        _required_match_value(item, "source_locale"),
        _required_match_value(item, "target_locale"),
        _optional_match_value(item, "previous_source"),
        _optional_match_value(item, "next_source"),
    )


# ---- one query's search, as the reads it needs stage by stage --------------------------------


def _search(
    source: str,
    source_locale: str,
    target_locale: str,
    previous_source: str,
    next_source: str,
    limit: int,
    threshold: float,
    require_context: bool,
    require_tags: bool,
    source_tag_signature: TagSignature,
    placeholder_syntaxes: Any = _RECORDED,
    from_record: bool = False,
) -> Search:
    """The results of one query. `placeholder_syntaxes` are those the call names, or
    `_RECORDED` to read the memory's record; `from_record` says that a given list is that
    record, read before."""
    common = (
        source_locale,
        target_locale,
        previous_source,
        next_source,
        limit,
        threshold,
        require_context,
        require_tags,
        source_tag_signature,
    )
    if placeholder_syntaxes is _RECORDED:
        # None when nothing is recorded: the readers' default detection.
        record = Read(
            projection_record.RECORD_QUERY, (projection_record.record_key(source_locale),)
        )
        (rows,) = yield [record]
        placeholder_syntaxes = projection_record.recorded_in(rows)
        from_record = True
    projections = (
        projected_queries(source, placeholder_syntaxes)
        if from_record
        else [projected_query(source, placeholder_syntaxes)]
    )
    projections = [projection for projection in projections if projection is not None]
    # What applies fits the query as the syntaxes that project it read it too.
    read_with = None if placeholder_syntaxes is None else list(placeholder_syntaxes)
    if not projections:
        (found,) = yield from in_step([_form_search(source, *common, query_syntaxes=read_with)])
        return [result for result, _ in found]
    # A memory loaded with its placeholders projected (the readers' default) stores the token
    # form, one loaded without stores the text as written: the query is looked up in both
    # forms, and every translation is carried over to the query as written. The query is
    # projected with the syntaxes the call names, else with those the memory's loads recorded
    # for the locale and with the readers' default detection.
    forms = [
        _form_search(
            projection.text,
            *common,
            projected_only=True,
            written_source=source,
            query_syntaxes=read_with,
        )
        for projection in projections
    ]
    forms.append(_form_search(source, *common, query_syntaxes=read_with))
    *projected, as_written = yield from in_step(forms)
    return merged_results([entry for found in projected for entry in found], as_written, limit)


def _form_search(
    source: str,
    source_locale: str,
    target_locale: str,
    previous_source: str,
    next_source: str,
    limit: int,
    threshold: float,
    require_context: bool,
    require_tags: bool,
    source_tag_signature: TagSignature,
    projected_only: bool = False,
    written_source: str | None = None,
    query_syntaxes: list[str] | None = None,
) -> Search:
    """The ranked results of one form of a query: its tiers in order, each while the results
    are short."""
    query_match = canonical_match_text(source)
    page_size = _match_page_size(limit)
    retained = _BoundedMatchResults(limit)
    tail = (
        source,
        source_locale,
        previous_source,
        next_source,
        require_context,
        require_tags,
        source_tag_signature,
        projected_only,
        written_source,
        query_syntaxes,
    )
    leading = (
        query_match.text,
        query_match.text,
        query_match.signature,
        source_locale,
        target_locale,
        previous_source,
        next_source,
    )
    # A query in its token form meets only the units stored in that form: the server leaves
    # the others out, rather than the client paging through them.
    ice, exact = _TOKEN_FORM_TIERS if projected_only else _TIERS
    if require_context:
        yield from _scan_exact_tier(ice, leading, retained, page_size, tail)
    if not retained.full:
        yield from _scan_exact_tier(exact, (*leading, require_context), retained, page_size, tail)
    if not retained.full:
        first = FuzzyRead(
            query_match.text,
            query_match.signature,
            source_locale,
            target_locale,
            _as_real(float(threshold)),
            projected_only,
            page_size,
        )
        yield from _scan_fuzzy_tier(first, retained, tail)
    return retained.finish()


def _scan_exact_tier(
    statement: str,
    query_params: tuple[Any, ...],
    retained: _BoundedMatchResults,
    page_size: int,
    tail: tuple[Any, ...],
) -> Search:
    """Classifies an exact tier's candidates into `retained`, best first: one page, which most
    queries need alone, and when that leaves `retained` short, every candidate after it in
    one statement. A page per statement would have the server find and order the tier's
    candidates once for each page, which grows with the square of the candidates that cannot
    be applied. The rows lead their keyset with the case rank."""
    # The exact tiers name the query's source before their keyset.
    head = (*query_params, tail[0])
    first = Read(statement, (*head, *(None,) * _KEYSET_LENGTH, page_size), True, True)
    (rows,) = yield [first]
    for rest in (False, True):
        if not rows:
            return
        yield from _retain_page(retained, rows, *tail)
        if rest or len(rows) < page_size:
            return
        # A full collector reads on only while the query's own source may follow: rows in
        # token form that read as the query's share its case rank.
        if retained.full and not (rows[-1].page_case_rank and not retained.holds_own_source):
            return
        last = rows[-1]
        if last.page_updated_at is None:
            raise make_error(ErrorCode.database_exact_match_page_missing_its)
        after = (last.page_case_rank, *keyset_tail(last))
        # No limit: the server hands over the rest of the tier in one ordered pass.
        (rows,) = yield [Read(statement, (*head, *after, None), True, True)]


def _scan_fuzzy_tier(
    first: FuzzyRead, retained: _BoundedMatchResults, tail: tuple[Any, ...]
) -> Search:
    """Classifies the fuzzy tier's candidates into `retained`, best first by score: its first
    page and, when that leaves `retained` short, the rest of it in one read. A first page of at
    least `limit` rows leaves, of the rest, only the rows that may apply anything to a query:
    the others rank below all of its rows, which outnumber the results."""
    (rows,) = yield [first]
    seen: set[str] = set()
    for rest in (False, True):
        if rest:
            rows = [row for row in rows if row.id not in seen]
        if not rows:
            return
        yield from _retain_page(retained, rows, *tail)
        if rest or len(rows) < first.page_size or retained.full:
            return
        last = rows[-1]
        if last.page_updated_at is None:
            raise make_error(ErrorCode.database_fuzzy_match_page_missing_its)
        seen = {row.id for row in rows}
        may_apply_only = first.page_size >= retained.limit and not first.token_form_only
        (rows,) = yield [dataclasses.replace(first, after=last, may_apply_only=may_apply_only)]


def _retain_page(
    retained: _BoundedMatchResults,
    rows: list[Any],
    source: str,
    source_locale: str,
    previous_source: str,
    next_source: str,
    require_context: bool,
    require_tags: bool,
    source_tag_signature: TagSignature,
    projected_only: bool = False,
    written_source: str | None = None,
    query_syntaxes: list[str] | None = None,
) -> Search:
    """Classifies a page into `retained`. `source` is the text the query's match key is made
    of; `written_source` the query as written when that is its token form: the translations
    are carried over to it, and apply where they fit it read with `query_syntaxes` too."""
    if projected_only:
        # A query looked up in its token form takes only units stored in that form.
        rows = [row for row in rows if PROJECTED_TOKEN.search(row.source_text)]
        if not rows:
            return
    written = source if written_source is None else written_source
    # Rows in token form meet a query written with its own placeholders as their file had
    # them: their stored codes resolve their tokens.
    token_form = _db.token_form_ids(rows, written)
    reads = []
    ids: list[str] = []
    if require_tags:
        ids = _distinct_ids(rows)
        reads.append(Read(queries.FETCH_TAG_SIGNATURES_QUERY, (ids, source_locale)))
    if token_form:
        reads += [
            Read(queries.FETCH_TAGS_FOR_UNITS_QUERY, (token_form,)),
            Read(queries.FETCH_PARTS_FOR_UNITS_QUERY, (token_form,)),
        ]
    found = (yield reads) if reads else []
    signatures = _db.group_tag_signatures(ids, found[0]) if require_tags else {}
    codes = (found[-2], found[-1]) if token_form else None
    retained.add(
        rows_to_match_results(
            rows,
            source,
            previous_source,
            next_source,
            require_context,
            require_tags,
            source_tag_signature,
            signatures,
            written_source,
            codes,
            query_syntaxes,
        )
    )


def _distinct_ids(rows: Iterable[Any]) -> list[str]:
    ids: dict[str, None] = {}
    for row in rows:
        if not isinstance(row, (MatchRow, _MatchCandidateRow)):
            raise make_error(ErrorCode.row_must_matchrow_not, type(row).__name__)
        ids.setdefault(row.id, None)
    return list(ids)


def _under_threshold(search: Search, threshold: float) -> Search:
    """`search` with the similarity threshold set for the transaction before its first reads:
    the trigram operator and the fuzzy statistics read it."""
    try:
        requests = next(search)
    except StopIteration as done:
        return done.value
    answers = yield [Read(_SET_THRESHOLD, (repr(_as_real(float(threshold))),)), *requests]
    return (yield from _resumed(search, answers[1:]))


def _resumed(search: Search, answers: list[Any]) -> Search:
    while True:
        try:
            requests = search.send(answers)
        except StopIteration as done:
            return done.value
        answers = yield requests


class MatchSearch:
    """The handle's match search: reads through the handle's reader pool, its statements sent
    together when ``pipeline``."""

    __slots__ = ("_pools", "_pipeline")

    def __init__(self, pools: Any, pipeline: bool) -> None:
        self._pools = pools
        self._pipeline = pipeline

    async def _run(
        self, conn: AsyncConnection[Any], searches: list[Search], threshold: float
    ) -> list[Any]:
        """The results of `searches`, run in step on `conn` under `threshold`."""
        return await search_stages.run_searches(
            conn, _under_threshold(in_step(searches), threshold), FuzzyReads(), self._pipeline
        )

    async def _match(
        self,
        source: str,
        source_locale: str,
        target_locale: str,
        previous_source: str,
        next_source: str,
        limit: int,
        threshold: float,
        source_tags: Tags | None,
        tag_signature: TagSignature | None,
        require_tags: bool,
        placeholder_syntaxes: Any = _RECORDED,
    ) -> list[MatchResult]:
        if tag_signature:
            signature: TagSignature = tag_signature
        elif source_tags is not None:
            signature = tags_signature_from_tags(source_tags)
        else:
            signature = ()
        require_context = bool(previous_source or next_source)
        logger.debug(
            "Matching source_locale=%s target_locale=%s limit=%d threshold=%.2f",
            source_locale,
            target_locale,
            limit,
            threshold,
        )
        arguments = (
            source,
            source_locale,
            target_locale,
            previous_source,
            next_source,
            limit,
            threshold,
            require_context,
            require_tags,
            signature,
            _RECORDED if placeholder_syntaxes is None else placeholder_syntaxes,
        )

        async def search(conn: AsyncConnection[Any]) -> list[MatchResult]:
            (found,) = await self._run(conn, [_search(*arguments)], threshold)
            return found

        results = await reading(self._pools.reader, search)
        logger.debug("Match returned %d results", len(results))
        return results

    def query(self, *, source_locale: str, **arguments: Any) -> Any:
        """The search of ``match`` once its arguments are checked; a query without a source
        locale warns at the call (a batch warns once, of its first such input)."""
        if not source_locale:
            warn_without_source_locale("match")
        return self._match(source_locale=source_locale, **arguments)

    async def batch(
        self, inputs: Iterable[MatchInput], limit: int, threshold: float, progress: bool
    ) -> list[list[MatchResult]]:
        warned: set[str] = set()

        def checked(item: Any) -> tuple[str, str, str, str, str]:
            _warn_once_without_source_locale(item, warned)
            return _match_input_values(item)

        # The caller's inputs are read by the caller (``BatchInputs``), which alone holds them.
        callers = BatchInputs(
            inputs,
            caller_desk.current(),
            lambda iterator, total: iter(_progress(iterator, total, progress)),
            checked,
        )
        del inputs
        try:
            return await self._batch(callers, limit, threshold)
        finally:
            await callers.let_go()

    async def _batch(
        self, inputs: BatchInputs, limit: int, threshold: float
    ) -> list[list[MatchResult]]:
        hint = await inputs.open()
        logger.debug("Running batch match%s", f" for {hint} queries" if hint > 0 else "")
        results: list[list[MatchResult]] = []
        if not self._pipeline:
            # One input at a time, each on a connection of its own.
            while taken := await inputs.take(1):
                results.append(await self._match(*taken[0], limit, threshold, None, None, False))
            return results
        while True:
            # Each input is read and checked as it is taken: a bad one ends the batch before
            # the inputs after it are read.
            share = await inputs.take(BATCH_SHARE)
            if not share:
                return results

            async def run(conn: AsyncConnection[Any], share: list[Any] = share) -> list[Any]:
                searches = [_input_search(values, limit, threshold) for values in share]
                return await self._run(conn, searches, threshold)

            results += await reading(self._pools.reader, run)
            if len(share) < BATCH_SHARE:
                return results

    async def _match_from_input(
        self, item: MatchInput, limit: int, threshold: float
    ) -> list[MatchResult]:
        # The input's values are checked: the search itself, without match's own checks and
        # their warning, which the batch gives once.
        return await self._match(*_match_input_values(item), limit, threshold, None, None, False)

    async def _match_from_input_on_connection(
        self,
        conn: AsyncConnection[Any],
        item: MatchInput,
        limit: int,
        threshold: float,
    ) -> list[MatchResult]:
        search = _input_search(_match_input_values(item), limit, threshold)
        (found,) = await self._run(conn, [search], threshold)
        return found

    async def _match_results_on_connection(
        self, conn: AsyncConnection[Any], *query: Any
    ) -> list[MatchResult]:
        """The results of one query on `conn`: `query` is what `_search` takes, in its order
        (the threshold seventh)."""
        (found,) = await self._run(conn, [_search(*query)], query[6])
        return found

    async def _candidate_tag_signatures(
        self, rows: Iterable[Any], source_locale: str
    ) -> dict[str, TagSignature]:
        return await reading(
            self._pools.reader,
            lambda conn: self._candidate_tag_signatures_on_connection(rows, source_locale, conn),
        )

    async def _candidate_tag_signatures_on_connection(
        self, rows: Iterable[Any], source_locale: str, conn: AsyncConnection[Any]
    ) -> dict[str, TagSignature]:
        id_list = _distinct_ids(rows)
        async with conn.cursor() as cursor:
            await cursor.execute(queries.FETCH_TAG_SIGNATURES_QUERY, (id_list, source_locale))
            fetched = await cursor.fetchall()
        return _db.group_tag_signatures(id_list, fetched)


def _progress(iterator: Any, total: int | None, shown: bool) -> Any:
    """The iterator behind a console progress bar, or the iterator itself when none is shown."""
    if not shown:
        return iterator
    from tqdm import tqdm  # type: ignore[import-untyped]

    return tqdm(iterator, total=total, desc="Matching", unit="queries")


def _input_search(values: tuple[str, str, str, str, str], limit: int, threshold: float) -> Search:
    """The search of one batch input: its context required when it has one, no tags."""
    source, source_locale, target_locale, previous, following = values
    return _search(
        source,
        source_locale,
        target_locale,
        previous,
        following,
        limit,
        threshold,
        bool(previous or following),
        False,
        (),
    )
