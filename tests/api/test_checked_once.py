"""A public reading function checks each argument once: its module's checker sees every argument
once, and nothing on the way down checks again, however many functions the call passes
through."""

from __future__ import annotations

import asyncio
import collections
import inspect
import pathlib
import types

import pytest
from pavix.pavixcore import parsers as native_parsers
from pavix.pavixcore import records as native_records

import pavix.logic
import pavix.parse
import pavix.parse.async_
import pavix.quick_parse
import pavix.quick_parse.async_
import pavix.stream
import pavix.stream.async_
from pavix import _operations
from pavix._formats.csv import writer as csv_writer
from pavix._formats.tmx import writer as tmx_writer
from pavix._formats.xliff import writer as xliff_writer
from pavix.logic import Pavix
from pavix.parse import TmxParallelOptions

CATALOGUE = 'msgid ""\nmsgstr ""\n\nmsgid "Open %s"\nmsgstr "<b>%s</b> öffnen"\n'
TMX = (
    "<tmx version='1.4'><header srclang='en'/><body><tu><tuv xml:lang='en'><seg>Open</seg>"
    "</tuv><tuv xml:lang='de'><seg>Öffnen</seg></tuv></tu></body></tmx>"
)
XLIFF = (
    "<xliff version='1.2'><file source-language='en' target-language='de' original='m'>"
    "<body><trans-unit id='1'><source>Open</source><target>Öffnen</target></trans-unit>"
    "</body></file></xliff>"
)


def _fresh(text):
    # A text object of its own, so that a check of this argument is known by identity.
    return "".join(list(text))


# Every argument given, none as its default: enumerations by their values.
GIVEN = {
    "source_locale": "en",
    "target_locale": "de",
    "source_language": "en",
    "target_language": "de",
    "domain": "",
    "mode": "gettext",
    "progress": False,
    "include_tags": True,
    "tag_syntax": "html",
    "unsupported_tags": "error",
    "runtime_placeholders": False,
    "inline_placeholders": True,
    "placeholder_syntaxes": None,
    "batch_size": 100_003,
}
# The TMX reading mode is named by a value of its own enumeration.
GIVEN_BY_FORMAT = {
    "tmx": {"mode": "text"},
    "tmx_parallel": {"mode": "text", "options": TmxParallelOptions(workers=2)},
    "tmx_batches": {"mode": "text"},
}


def _catalogue(folder, name="messages.po"):
    path = folder / name
    path.write_text(CATALOGUE, encoding="utf-8")
    return path


def _text(name, text):
    def write(folder):
        path = folder / name
        path.write_text(text, encoding="utf-8")
        return path

    return write


def _document(folder):
    return pavix.parse.po(_catalogue(folder, "document.po"), "en", "de", progress=False)


def _interchange(folder):
    path = folder / "messages.pavix"
    pavix.parse.write.pavix(_document(folder), path)
    return path


def _dump(folder):
    path = folder / "messages.json"
    Pavix(_document(folder)).output(path)
    return path


def _catalogues(folder):
    # The target catalogues' mapping is given on: its paths are checked as each is read.
    return pathlib.Path(_catalogue(folder)), {"de": str(_catalogue(folder, "de.po"))}


def _converted(output):
    # A conversion's source and output paths.
    def paths(folder):
        return pathlib.Path(_text("memory.tmx", TMX)(folder)), str(folder / output)

    return paths


# The positional arguments of a call of each reading function, its files written in a folder.
FILES = {
    "file": _catalogue,
    "po": _catalogue,
    "po_targets": _catalogues,
    "pavix": _interchange,
    "pavix_json": _dump,
    "tmx": _text("memory.tmx", TMX),
    "tmx_parallel": _text("memory.tmx", TMX),
    "tmx_batches": _text("memory.tmx", TMX),
    "xliff": _text("messages.xlf", XLIFF),
    "tmx_to_json": _converted("units.jsonl"),
    "tmx_to_csv": _converted("memory.csv"),
    "tmx_to_tmx": _converted("copy.tmx"),
    "tmx_to_xliff": _converted("memory.xlf"),
}
# The writers a conversion may write its output with, each checking through its ``_checks``.
WRITERS = (csv_writer, tmx_writer, xliff_writer)
# Objects every call shares, known by identity to no argument.
SHARED = (True, False, None)
MODULES = (
    pavix.parse,
    pavix.parse.async_,
    pavix.stream,
    pavix.stream.async_,
    pavix.quick_parse,
    pavix.quick_parse.async_,
)
# The functions of each module that check through the module's checker.
PUBLIC = [
    pytest.param(module, name, id=f"{module.__name__.removeprefix('pavix.')}.{name}")
    for module in MODULES
    for name in sorted(vars(module.__dict__["_checks"]))
]


def test_every_function_of_the_table_is_one_the_files_cover():
    assert PUBLIC
    assert {name for _module, name in (p.values for p in PUBLIC)} <= set(FILES)


@pytest.fixture
def checks(monkeypatch):
    """Counts the checks of one call by argument: each argument the module's checker sees, a
    type check below it (or a writer's check) of any value the call was given or the checker
    handed on, and each check of the projection options. True, False and None are no one
    argument's own: a check of one of them is not counted by identity."""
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
                for value in (given, passed):
                    if not any(value is shared for shared in SHARED):
                        arguments.setdefault(id(value), name)
            return checked

        def count(value):
            if id(value) in arguments:
                counted[arguments[id(value)]] += 1

        def expect(value, *rest):
            count(value)
            return real_expect(value, *rest)

        def counting_writer_check(check):
            def checking_writer(*values):
                for value in values:
                    count(value)
                return check(*values)

            return checking_writer

        def check_extraction_options(*values):
            counted.update(_operations.PROJECTION_FIELDS[:-1])
            return real_options(*values)

        real_expect, real_options = native_records.expect, native_parsers.check_extraction_options
        monkeypatch.setattr(module, "_checks", types.SimpleNamespace(**{function_name: checking}))
        monkeypatch.setattr(native_records, "expect", expect)
        monkeypatch.setattr(native_parsers, "check_extraction_options", check_extraction_options)
        for writer in WRITERS:
            own = {
                name: counting_writer_check(check) for name, check in vars(writer._checks).items()
            }
            monkeypatch.setattr(writer, "_checks", types.SimpleNamespace(**own))
        return counted

    return install


@pytest.mark.parametrize(("module", "name"), PUBLIC)
def test_each_argument_is_checked_once_per_call(checks, tmp_path, module, name):
    positional = FILES[name](tmp_path)
    if not isinstance(positional, tuple):
        positional = (pathlib.Path(positional),)
    function = getattr(module, name)
    parameters = inspect.signature(function).parameters
    values = {**GIVEN, **GIVEN_BY_FORMAT.get(name, {})}
    given = {
        key: _fresh(value) if isinstance(value, str) else value for key, value in values.items()
    }
    counted = checks(module, name)
    # The asynchronous forms read nothing before they are iterated: their checks are all
    # made now; a stream is read to its end and a conversion awaited, so that what they read
    # later is counted too.
    result = function(*positional, **{key: given[key] for key in parameters if key in given})
    if inspect.iscoroutine(result):
        result = asyncio.run(result)
    items = getattr(result, "items", None)
    if items is not None and not isinstance(items, dict):
        collections.deque(items, maxlen=0)
    assert counted == dict.fromkeys(parameters, 1)


def test_the_facade_checks_each_argument_once(checks, tmp_path):
    path = _catalogue(tmp_path)
    parameters = list(inspect.signature(Pavix.parse).parameters)
    given = {
        key: _fresh(value) if isinstance(value, str) else value for key, value in GIVEN.items()
    }
    # The path through the check of pavix.parse.file, the options through the facade's own.
    counted = checks(pavix.logic, "file")
    Pavix.parse(pathlib.Path(path), **{key: given[key] for key in parameters if key in given})
    # The placeholder syntaxes are the placeholder engine's to judge, at the first unit.
    assert counted == collections.Counter(
        dict.fromkeys(parameters, 1) | {"placeholder_syntaxes": 0}
    )
