"""Stored JSON values of a fetched unit row are decoded natively up to the native depth bound;
a deeper value is left to the interpreter's decoder. Either way the value equals json.loads."""

from __future__ import annotations

import json

import pytest
from pavix.pavixcore import db as _db

_NATIVE_DEPTH = 256


def _fetched_extensions(text: str):
    row = (1, "k", "s", None, "en", None, "new", None, None, 0, None, None, None, text, None, None)
    return _db.unit_fetch_rows([row])[0].extensions


@pytest.mark.parametrize(("depth", "by_interpreter"), [(_NATIVE_DEPTH, 0), (_NATIVE_DEPTH + 1, 1)])
def test_the_interpreter_decodes_only_values_past_the_native_depth(
    monkeypatch, depth, by_interpreter
):
    text = '{"a":' * depth + "1" + "}" * depth
    calls = []
    loads = json.loads
    monkeypatch.setattr(json, "loads", lambda *a, **k: calls.append(a) or loads(*a, **k))
    assert _fetched_extensions(text) == loads(text)
    assert len(calls) == by_interpreter
