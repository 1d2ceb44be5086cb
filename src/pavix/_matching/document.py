"""Exact and fuzzy matching of a query text against the units of one document.

Texts are compared through their match texts (placeholders in canonical form, case folded,
white space collapsed); the indexes over the units' match texts, the candidate search and the
similarity ratio (difflib's SequenceMatcher ratio, computed natively) live in
`pavix.pavixcore.matching`.

`_MatchingMixin` gives the document facade its matching operations. The class it is mixed
into provides:

- `document`: the wrapped `BaseStructure`; only `document.data` is read.
- `_ids` and `_positions`: the unit-order cache (a list of unit ids or None, a position map or
  None). Building the match indexes replaces `_ids` with the order it observed and sets
  `_positions` to None.
- `_source_index`, `_normalized_sources`, `_token_index` and `_match_source_snapshot`, None
  until the indexes are built; whenever the unit order is rebuilt the class drops them by
  calling `_reset_match_indexes()`.
"""

from collections.abc import Mapping

from pavix import _checking, _operation_records, placeholders
from pavix._matching.query_projection import (
    PROJECTED_TOKEN,
    best_first,
    merged_results,
    projected_queries,
)
from pavix._types.match import MatchResult
from pavix.pavixcore import matching as _native
from pavix.pavixcore import records as _records

# The facade inherits the mixin; listing it lets the typed stub of the facade name its base.
__all__ = ["_MatchingMixin"]

# Match text of one text, as the translation memory computes it too.
_normalize_text = _native.normalize_text
_normalize_canonical_text = _native.normalize_canonical_text
_canonical_match_text = _native.canonical_match_text
_tokens = _native.tokens
# difflib.SequenceMatcher(None, a, b).ratio(), code point by code point.
_ratio = _native.ratio
# (translation, changed, applicable, own source) of a unit's target for a query: reform of the
# unit's source and target as its file had them (its tokens resolved through its codes) for a
# query written with its own placeholders, of the unit as it stands for a query in token form;
# whether the translation takes the query's arguments as the query's format reads them; and
# whether the unit's source is the query letter for letter.
_carried_translation = _native.carried_translation


def _written_source(unit):
    """The unit's source as its file has it: its projected tokens restored (as read when its
    codes do not resolve them)."""
    source = unit.source
    if PROJECTED_TOKEN.search(source) is None:
        return source
    try:
        return placeholders.resolve_data(unit).source
    except ValueError:
        return source


def _tags_signature(unit):
    """The (tag type, pair id) pairs of the unit's source inline codes, in code order."""
    tags = unit.tags
    if tags is None:
        return ()
    codes = sorted(tags.source_tag_map.values(), key=lambda code: code.order)
    return tuple((str(code.type.value), code.pair_id) for code in codes)


def _context_text(context):
    """The source text of an adjacent-context record, or None."""
    if context is None:
        return None
    text = getattr(context, "source", None)
    _records.expect(text, (str, type(None)), "str or None")
    return text


def _reformed_translation(candidate_source, candidate_target, query_source):
    """The candidate's target with its placeholders rewritten for the query, and whether the
    rewrite changed it; (None, False) when there is no target or the placeholders do not fit."""
    if candidate_target is None:
        return None, False
    try:
        reformed = placeholders.reform(candidate_source, candidate_target, query_source)
    except ValueError:
        return None, False
    return reformed.text, reformed.changed


class _SourceIndex(Mapping):
    """Match text to the ids of the units with that match text, in document order; an absent
    text gives an empty list."""

    __slots__ = ("_index",)

    def __init__(self, index):
        self._index = index

    def __getitem__(self, text):
        return self._index.exact_ids(text)

    def __contains__(self, text):
        return isinstance(text, str) and bool(self._index.exact_ids(text))

    def __iter__(self):
        return iter(self._index.distinct_texts())

    def __len__(self):
        return len(self._index.distinct_texts())


class _NormalizedSources(Mapping):
    """Unit id to the match text of the unit's source when the indexes were built."""

    __slots__ = ("_index",)

    def __init__(self, index):
        self._index = index

    def __getitem__(self, unit_id):
        text = self._index.match_text(unit_id) if isinstance(unit_id, str) else None
        if text is None:
            raise KeyError(unit_id)
        return text

    def __iter__(self):
        return iter(self._index.ids)

    def __len__(self):
        return len(self._index)


class _TokenIndex(Mapping):
    """Token to the set of ids of the units whose match text holds it; an absent token gives
    an empty set."""

    __slots__ = ("_index",)

    def __init__(self, index):
        self._index = index

    def __getitem__(self, token):
        return self._index.token_ids(token)

    def __contains__(self, token):
        return isinstance(token, str) and bool(self._index.token_ids(token))

    def __iter__(self):
        return iter(self._index.distinct_tokens())

    def __len__(self):
        return len(self._index.distinct_tokens())


# The checker of each row of the facade's searches.
_checks = _checking.checkers(
    [
        (name, "", "", parameters)
        for name, parameters in _operation_records.facade_searches().items()
    ],
    naming="argument",
)


class _MatchingMixin:
    """Exact and fuzzy matching over the facade's document (see the module's docstring)."""

    __slots__ = ()

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     {
    #         **_operations.FACADE_FUZZY_FIND,
    #         "body": made.checked_by_name(_operations.FACADE_FUZZY_FIND, "self._fuzzy_find"),
    #     },
    #     {
    #         **_operations.FACADE_MATCH,
    #         "body": made.checked_by_name(_operations.FACADE_MATCH, "self._match_against_unit"),
    #     },
    # ]
    def fuzzy_find(self, source: str, limit: int = 10, threshold: float = 0.0) -> list[MatchResult]:
        """Units whose sources equal or resemble `source`, best first, at most `limit`."""
        (
            source,
            limit,
            threshold,
        ) = _checks.fuzzy_find(source=source, limit=limit, threshold=threshold)
        return self._fuzzy_find(source=source, limit=limit, threshold=threshold)

    def match(
        self,
        source: str,
        target_unit_id: str,
        previous_source: str | None = None,
        next_source: str | None = None,
        tag_signature: tuple[object, ...] | None = None,
        require_context: bool = False,
        require_tags: bool = False,
    ) -> MatchResult:
        """How well `source` matches the unit `target_unit_id`, with context and tags."""
        (
            source,
            target_unit_id,
            previous_source,
            next_source,
            tag_signature,
            require_context,
            require_tags,
        ) = _checks.match(
            source=source,
            target_unit_id=target_unit_id,
            previous_source=previous_source,
            next_source=next_source,
            tag_signature=tag_signature,
            require_context=require_context,
            require_tags=require_tags,
        )
        return self._match_against_unit(
            source=source,
            target_unit_id=target_unit_id,
            previous_source=previous_source,
            next_source=next_source,
            tag_signature=tag_signature,
            require_context=require_context,
            require_tags=require_tags,
        )

    # End of the functions made from the rows.

    def _fuzzy_find(self, source, limit, threshold):
        """``fuzzy_find`` once its row has checked its arguments."""
        index = self._current_match_index()
        if not index.holds_projected_tokens or PROJECTED_TOKEN.search(source):
            # No unit holds the token form a projected query would be looked up in, or the
            # query is in that form already.
            return [result for result, _ in self._find(source, limit, threshold)]
        # The syntaxes the units were read with read the query too: a translation applies only
        # where it fits the query so read as well.
        recorded = index.projected_syntaxes(self.document.data)
        # Units read with their placeholders projected hold the token form: the query is looked
        # up in that form too, projected as the memory projects it (with the syntaxes the
        # units were read with, and with the readers' default detection), and their
        # translations are carried over to the query as written.
        data = self.document.data
        projected = [
            ranked
            for projection in projected_queries(source, recorded)
            for ranked in self._find(projection.text, limit, threshold, source, recorded)
            if PROJECTED_TOKEN.search(data[ranked[0].unit_id].source)
        ]
        as_written = self._find(source, limit, threshold, syntaxes=recorded)
        return merged_results(projected, as_written, limit)

    def _find(self, source, limit, threshold, written=None, syntaxes=None):
        """The results of `source` (a query's text, or its token form), whose translations are
        carried over to `written` (the query as written; `source` itself when None), read with
        `syntaxes` too, best first, each beside whether its unit's source is `written` letter
        for letter."""
        if written is None:
            written = source
        index = self._current_match_index()
        query = _canonical_match_text(source)
        results = []
        applicable = 0
        keep = max(4 * limit, limit + 16)
        for unit_id in self._own_texts_first(index.exact_ids(query.text), written):
            ranked = self._ranked_match(
                source, unit_id, query_match=query, written=written, syntaxes=syntaxes
            )
            if ranked[0].can_apply:
                results.append(ranked)
                applicable += 1
                if applicable == limit:
                    return best_first(found for found in results if found[0].can_apply)
            elif len(results) < keep:
                results.append(ranked)
        results.extend(
            self._fuzzy_results(
                index, source, query, limit - applicable, limit, threshold, written, syntaxes
            )
        )
        return best_first(results)[:limit]

    def _own_texts_first(self, unit_ids, written):
        """The units of one match text, those whose source is `written` (as read, or as their
        file has it) first: letter case, spacing and placeholder names do not change a match
        text, and a unit asked for by its own text is found before those that only share it."""
        if len(unit_ids) < 2:
            return unit_ids
        data = self.document.data
        own = {
            unit_id
            for unit_id in unit_ids
            if data[unit_id].source == written or _written_source(data[unit_id]) == written
        }
        return sorted(unit_ids, key=lambda unit_id: unit_id not in own)

    def _fuzzy_results(self, index, source, query, wanted, limit, threshold, written, syntaxes):
        """The fuzzy results that can reach the first `limit` places, best first: the best
        `wanted` that can apply, and, when fewer can, the best of those that cannot; their
        translations carried over to `written`, the query as written.

        The native ranking returns the best candidates of units with a translation and of units
        without one; whether a translation fits the query is only known after its reform, so
        the list of translated units grows until `wanted` of them apply or none is left."""
        data = self.document.data
        most = min(max(200 * limit, 1000), len(index))
        keep = min(wanted, len(index))
        while True:
            with_target, complete, without_target = index.rank(
                query.text, data, most, float(threshold), keep, min(limit, len(index))
            )
            applying = []
            failing = []
            for entry in with_target:
                if _carried_translation(data[entry[0]], written, syntaxes)[2]:
                    applying.append(entry)
                    if len(applying) == wanted:
                        break
                else:
                    failing.append(entry)
            if len(applying) == wanted or complete or keep >= len(index):
                break
            # Every candidate at once: growing the list step by step scores them all again
            # at each step, for the same result.
            keep = min(most, len(index))
        chosen = applying
        if len(applying) < wanted:
            fillers = sorted(failing + without_target, key=lambda entry: (-entry[1], entry[2]))
            chosen = applying + fillers[:limit]
        chosen.sort(key=lambda entry: (-entry[1], entry[2]))
        return [
            self._ranked_match(
                source,
                unit_id,
                query_match=query,
                score=score,
                written=written,
                syntaxes=syntaxes,
            )
            for unit_id, score, _ in chosen
        ]

    def _candidate_ids(self, normalized_source, exclude, max_candidates, exclude_source=None):
        """Unit ids worth scoring for a match text, best first, at most `max_candidates`; its
        callers hand it values of the types the native index takes, which refuses others."""
        index = self._current_match_index()
        most = max(0, min(max_candidates, len(index)))
        return index.candidate_ids(normalized_source, exclude, most, exclude_source)

    def _match_against_unit(self, source, target_unit_id, **context):
        """``match`` once its row has checked its arguments, and the match of one unit: the
        context as `_ranked_match` takes it."""
        return self._ranked_match(source, target_unit_id, **context)[0]

    def _ranked_match(
        self,
        source,
        unit_id,
        previous_source=None,
        next_source=None,
        tag_signature=None,
        require_context=False,
        require_tags=False,
        query_match=None,
        score=None,
        written=None,
        syntaxes=None,
    ):
        """The match of one unit, beside whether the unit's source is the query letter for
        letter (`Ranked`). `written` is the query as written, when `source` is its token form:
        the unit's translation is carried over to it, and applies where it fits the query read
        with `syntaxes` (names, or None) too."""
        unit = self.document.data[unit_id]
        if query_match is None:
            query_match = _canonical_match_text(source)
        query_text = query_match.text
        unit_text = self._unit_match_text(unit_id, unit.source)
        source_equal = query_text == unit_text
        if score is None:
            score = _ratio(query_text, unit_text)
        tags_equal = True
        if require_tags:
            tags_equal = tag_signature is not None and tag_signature == _tags_signature(unit)
        previous_equal = next_equal = True
        if require_context:
            previous_equal = _same_context(previous_source, unit.previous_context)
            next_equal = _same_context(next_source, unit.next_context)
        in_context = (
            (require_context or require_tags)
            and source_equal
            and tags_equal
            and previous_equal
            and next_equal
        )
        translation, reformed, applicable, own_source = _carried_translation(
            unit, source if written is None else written, syntaxes
        )
        if in_context:
            kind = "ice"
            score = 1.0
        else:
            kind = "exact" if source_equal else "fuzzy"
        result = MatchResult(
            unit_id=unit_id,
            score=float(score),
            kind=kind,
            source_equal=source_equal,
            tags_equal=tags_equal,
            previous_equal=previous_equal,
            next_equal=next_equal,
            translation=translation,
            placeholders_reformed=reformed,
            can_apply=applicable and tags_equal,
        )
        return result, own_source

    def _unit_match_text(self, unit_id, unit_source):
        """The match text of the unit's current source: the indexed one while the unit's
        source is still the one indexed, else computed afresh (an index built before the unit
        was added or edited never answers for its new text)."""
        _records.expect(unit_source, str, "source: str")
        if self._source_index is not None:
            text = self._source_index._index.current_match_text(unit_id, unit_source)
            if text is not None:
                return text
        return _canonical_match_text(unit_source).text

    def _match_indexes(self):
        """The triple (source index, normalized sources, token index), made current first."""
        self._current_match_index()
        return self._source_index, self._normalized_sources, self._token_index

    def _current_match_index(self):
        """The native index behind the match-index fields, rebuilt when the document's ids,
        their order or any unit's source changed since it was built."""
        if (
            self._source_index is not None
            and self._normalized_sources is not None
            and self._token_index is not None
            and self._match_source_snapshot is not None
            and self._ids is not None
            and self._match_indexes_are_current()
        ):
            return self._source_index._index
        index = _native.MatchIndex(self.document.data)
        self._ids = index.ids
        self._positions = None
        self._source_index = _SourceIndex(index)
        self._normalized_sources = _NormalizedSources(index)
        self._token_index = _TokenIndex(index)
        self._match_source_snapshot = index.snapshot
        return index

    def _match_indexes_are_current(self):
        if self._ids is None or self._match_source_snapshot is None:
            return False
        return _native.MatchIndex.is_current(
            self.document.data, self._ids, self._match_source_snapshot
        )

    def _reset_match_indexes(self):
        """Drops the match indexes; the next matching operation builds them again."""
        self._source_index = None
        self._normalized_sources = None
        self._token_index = None
        self._match_source_snapshot = None


def _same_context(given, context):
    if given is None:
        return False
    return _normalize_text(given) == _normalize_text(_context_text(context) or "")
