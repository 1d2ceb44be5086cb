"""A public reading function that calls the reading function by name checks each argument once:
its module's checker sees every argument once, and nothing on the way down checks again."""

from __future__ import annotations

import collections
import inspect
import pathlib
import types

import pytest
from pavix.pavixcore import parsers as native_parsers
from pavix.pavixcore import records as native_records

import pavix.parse
import pavix.parse.async_
import pavix.stream.async_
from pavix import _operations

CATALOGUE = 'msgid ""\nmsgstr ""\n\nmsgid "Open %s"\nmsgstr "<b>%s</b> öffnen"\n'


def _fresh(text):
    # A text object of its own, so that a check of this argument is known by identity.
    return "".join(list(text))


# Every argument given, none as its default: enumerations by their values.
GIVEN = {
    "source_locale": "en",
    "target_locale": "de",
    "mode": "gettext",
    "progress": False,
    "include_tags": True,
    "tag_syntax": "html",
    "unsupported_tags": "error",
    "runtime_placeholders": False,
    "inline_placeholders": True,
    "placeholder_syntaxes": None,
}


@pytest.fixture
def checks(monkeypatch):
    """Counts the checks of one call by argument: each argument the module's checker sees, a
    type check below it of any value the call was given or the checker handed on, and each
    check of the projection options."""
    counted = collections.Counter()
    arguments = {}

    def install(module, function_name):
        checker = getattr(module._checks, function_name)
        _target_module, _target_name, rows = checker.__forwards_to__
        names = [row[0] for row in rows]

        def checking(*values):
            counted.update(names)
            checked = checker(*values)
            for name, given, passed in zip(names, values, checked, strict=True):
                arguments.setdefault(id(given), name)
                arguments.setdefault(id(passed), name)
            return checked

        def expect(value, *rest):
            if id(value) in arguments:
                counted[arguments[id(value)]] += 1
            return real_expect(value, *rest)

        def check_extraction_options(*values):
            counted.update(_operations.PROJECTION_FIELDS[:-1])
            return real_options(*values)

        real_expect, real_options = native_records.expect, native_parsers.check_extraction_options
        monkeypatch.setattr(module, "_checks", types.SimpleNamespace(**{function_name: checking}))
        monkeypatch.setattr(native_records, "expect", expect)
        monkeypatch.setattr(native_parsers, "check_extraction_options", check_extraction_options)
        return counted

    return install


@pytest.mark.parametrize(
    ("module", "name"),
    [(pavix.parse, "po"), (pavix.parse.async_, "po"), (pavix.stream.async_, "po")],
    ids=["parse.po", "parse.async_.po", "stream.async_.po"],
)
def test_each_argument_is_checked_once_per_call(checks, tmp_path, module, name):
    path = tmp_path / "messages.po"
    path.write_text(CATALOGUE, encoding="utf-8")
    function = getattr(module, name)
    parameters = inspect.signature(function).parameters
    given = {
        key: _fresh(value) if isinstance(value, str) else value for key, value in GIVEN.items()
    }
    counted = checks(module, name)
    # The asynchronous form reads nothing before it is iterated: its checks are all made now.
    function(pathlib.Path(path), **{key: given[key] for key in parameters if key in given})
    assert counted == dict.fromkeys(parameters, 1)
