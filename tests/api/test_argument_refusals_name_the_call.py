"""Every public path (tests/public_paths.py reads them from the surface snapshot) refuses the
arguments the interpreter itself refuses (an unknown keyword, a missing argument, too many)
naming the call the caller made: a public path bound to a function that serves several
("stream.async_.xlsx" to ``import_xlsx_async``) by that whole path, any other by the name
called. And every check words a path the one way readers and writers share."""

from __future__ import annotations

import inspect
import re

import pytest
from public_paths import checker_words, public_paths

from pavix._public_function import PublicFunction

_PATHS = public_paths()


def _signature(value):
    try:
        return inspect.signature(value)
    except (TypeError, ValueError):  # a native function without one: the interpreter's call
        return None


def _kinds(value):
    signature = _signature(value)
    return set() if signature is None else {p.kind for p in signature.parameters.values()}


def _required(value):
    signature = _signature(value)
    return signature is not None and any(
        p.default is p.empty and p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD)
        for p in signature.parameters.values()
    )


# (refusal, the call that makes it, whether the path's signature lets the interpreter refuse it)
REFUSALS = {
    "unknown keyword": (
        lambda value: value(not_an_argument=1),
        lambda value: inspect.Parameter.VAR_KEYWORD not in _kinds(value),
        "got an unexpected keyword argument 'not_an_argument'",
    ),
    "missing argument": (
        lambda value: value(),
        _required,
        "missing ",
    ),
    "too many": (
        lambda value: value(*range(40)),
        lambda value: inspect.Parameter.VAR_POSITIONAL not in _kinds(value),
        "positional argument",
    ),
}


def _names_accepted(path, value):
    """The names a refusal of ``path`` may open with: the whole path for a name bound to a
    function serving several paths, else the name called (with its class, for a method)."""
    if isinstance(value, PublicFunction):
        return {path}
    parts = path.split(".")
    return {path, parts[-1], ".".join(parts[-2:])}


def test_the_table_holds_the_roads_a_user_takes():
    paths = dict(_PATHS)
    assert {
        "parse.po",
        "stream.async_.xlsx",
        "importers.import_po",
        "parse.write.po",
        "parse.write.regen.po",
        "exporters.write.po",
        "document.export.po",
        "document.regen.xlsx",
        "Pavix.parse",
        "Pavix.fuzzy_find",
        "quick_parse.async_.tmx_to_csv",
        "tabular.ColumnSelector.absent",
    } <= set(paths)


# Each path with each refusal its signature lets the interpreter make (a path taking any
# keyword refuses no unknown one).
_CASES = [
    pytest.param(path, value, refusal, id=f"{path}-{refusal}")
    for path, value in _PATHS
    for refusal, (_call, applies, _words) in REFUSALS.items()
    if applies(value)
]


@pytest.mark.parametrize(("path", "value", "refusal"), _CASES)
def test_an_argument_the_interpreter_refuses_is_named_by_the_call_made(path, value, refusal):
    call, _applies, words = REFUSALS[refusal]
    with pytest.raises(TypeError) as refused:
        result = call(value)
        if inspect.isawaitable(result):  # never reached: the call itself refuses
            result.close()
    message = str(refused.value)
    opening = re.match(r"([\w.]+)\(\):? ", message)
    assert opening is not None, message
    assert opening.group(1) in _names_accepted(path, value), message
    # A native function's binding says it in its own words, naming the function as well.
    assert words in message or "incompatible function arguments" in message, message


def test_readers_and_writers_word_a_path_one_way():
    words = [text for text in checker_words() if "os.PathLike" in text]
    assert "str or os.PathLike" in words
    assert [text for text in words if not text.startswith(("str or ", "str, "))] == []
