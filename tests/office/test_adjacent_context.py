"""Neighbouring units of one part are linked; the look-ahead is one unit."""

from __future__ import annotations

import pytest

from pavix._formats._shared.office.backend import (
    _OfficeUnit,
    _with_adjacent_context,
    _with_adjacent_context_items,
)
from pavix.data.structure import Data


def _unit(unit_id: str, part: str) -> _OfficeUnit:
    return _OfficeUnit(
        unit_id, Data(source=unit_id.upper(), extensions={"office.part": part}), part, 0
    )


def _links(pairs):
    return [
        (
            unit_id,
            data.previous_context and data.previous_context.unit_id,
            data.next_context and data.next_context.unit_id,
        )
        for unit_id, data in pairs
    ]


def test_neighbours_of_the_same_part_only():
    units = [
        _unit("a", "one"),
        _unit("b", "one"),
        _unit("c", "one"),
        _unit("d", "two"),
        _unit("e", "one"),
    ]
    pairs = list(_with_adjacent_context(units))
    assert _links(pairs) == [
        ("a", None, "b"),
        ("b", "a", "c"),
        ("c", "b", None),
        ("d", None, None),
        ("e", None, None),
    ]
    context = pairs[1][1].previous_context
    assert (context.source, context.target, context.extensions) == ("A", None, {})


class _Source:
    def __init__(self, items, fail_at=None):
        self.items, self.fail_at, self.read, self.closed = list(items), fail_at, 0, 0

    def __iter__(self):
        return self

    def __next__(self):
        if self.read == self.fail_at:
            raise RuntimeError("broken")
        if self.read >= len(self.items):
            raise StopIteration
        self.read += 1
        return self.items[self.read - 1]

    def close(self):
        self.closed += 1


def test_closing_early_closes_the_input_once():
    source = _Source([_unit("a", "p"), _unit("b", "p"), _unit("c", "p")])
    pairs = _with_adjacent_context(source)
    assert next(pairs)[0] == "a"
    assert source.read == 2
    pairs.close()
    assert source.closed == 1


def test_an_error_on_the_look_ahead_surfaces_before_the_unit():
    source = _Source([_unit("a", "p"), _unit("b", "p")], fail_at=1)
    with pytest.raises(RuntimeError, match="broken"):
        next(_with_adjacent_context(source))
    assert source.closed == 1


def test_items_get_the_fingerprint_unless_they_carry_one():
    first = Data(source="x", extensions={"office.source_fingerprint": "sha256:own"})
    second = Data(source="y")
    third = Data(source="z")
    pairs = list(
        _with_adjacent_context_items(iter([("1", first), ("2", second), ("3", third)]), "sha256:f")
    )
    assert [data.extensions["office.source_fingerprint"] for _, data in pairs] == [
        "sha256:own",
        "sha256:f",
        "sha256:f",
    ]
    # Units without office.part count as one part.
    assert _links(pairs) == [("1", None, "2"), ("2", "1", "3"), ("3", "2", None)]


def test_items_of_the_wrong_kind_are_refused():
    with pytest.raises(TypeError):
        list(_with_adjacent_context([("a", Data(source="x"))]))
    with pytest.raises(TypeError):
        list(_with_adjacent_context_items(iter([("a", "not data")]), "f"))
