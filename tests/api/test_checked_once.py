"""A public reading function checks each argument once: its module's checker sees every argument
once, and nothing on the way down checks again, however many functions the call passes
through."""

from __future__ import annotations

import asyncio
import collections
import inspect
import pathlib
import sys
import types
import zipfile

import docx
import openpyxl
import pptx
import pytest
from pavix.pavixcore import api as native_api
from pavix.pavixcore import parsers as native_parsers
from pavix.pavixcore import records as native_records

import pavix._matching.document
import pavix.data.dict_projection
import pavix.db.connection
import pavix.db.operations
import pavix.db.search.matching_search
import pavix.exporters
import pavix.logic
import pavix.parse
import pavix.parse.async_
import pavix.quick_parse
import pavix.quick_parse.async_
import pavix.stream
import pavix.stream.async_
from pavix import _operations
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
PAGE = "<html><head><title>Start</title></head><body><p>Open <b>%s</b></p></body></html>"
SHEET = "en,de\nOpen,Öffnen\n"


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
    # The sheets' choices.
    "header_mode": "auto",
    "include_header_as_data": False,
    "source_column": "auto",
    "target_column": "auto",
    "target_columns": {},
    "id_column": "auto",
    "status_column": "auto",
    "comment_column": "auto",
    "sheet_name": "Messages",
    "sheet_index": 0,
    "preserve_extra_columns": True,
    "strict_language_headers": True,
}
# The TMX reading mode is named by a value of its own enumeration.
GIVEN_BY_FORMAT = {
    "tmx": {"mode": "text"},
    "tmx_parallel": {"mode": "text", "options": TmxParallelOptions(workers=2)},
    "tmx_batches": {"mode": "text"},
    "iter_file_rows": {"fields": ("source", "target"), "strings": "raw"},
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


def _workbook(folder):
    path = folder / "messages.xlsx"
    book = openpyxl.Workbook()
    book.active.title = "Messages"
    for row in SHEET.splitlines():
        book.active.append(row.split(","))
    book.save(path)
    return path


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


def _package(folder):
    # An IDML package of one story with one paragraph.
    path = folder / "book.idml"
    story = (
        '<idPkg:Story xmlns:idPkg="http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging">'
        '<Story Self="u1"><ParagraphStyleRange><CharacterStyleRange><Content>Open %s</Content>'
        "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"
    )
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", "<Document/>")
        archive.writestr("Stories/Story_u1.xml", story)
    return path


def _word(folder):
    path = folder / "letter.docx"
    document = docx.Document()
    document.add_paragraph("Open %s")
    document.save(path)
    return path


def _slides(folder):
    path = folder / "talk.pptx"
    presentation = pptx.Presentation()
    slide = presentation.slides.add_slide(presentation.slide_layouts[1])
    slide.shapes.title.text = "Open %s"
    presentation.save(path)
    return path


def _catalogue_and_output(folder):
    return _catalogue(folder), folder / "units.jsonl"


def _two_catalogues(folder):
    return ([_catalogue(folder), _catalogue(folder, "de.po")],)


def _json_files(folder):
    # By keyword: the target file is one of the call's own arguments.
    target = _text("de.json", '{"open": "Öffnen"}')(folder)
    return {"filepath": _text("en.json", '{"open": "Open"}')(folder), "target_filepath": target}


def _catalogues(folder):
    # The target catalogues' mapping is given on: its paths are checked as each is read.
    return pathlib.Path(_catalogue(folder)), {"de": str(_catalogue(folder, "de.po"))}


_MEMORY = _text("memory.tmx", TMX)


def _converted(output, source=_MEMORY):
    # A conversion's source and output paths.
    def paths(folder):
        return pathlib.Path(source(folder)), str(folder / output)

    return paths


# The positional arguments of a call of each reading function (or its arguments by keyword),
# its files written in a folder.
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
    "html": _text("page.html", PAGE),
    "idml": _package,
    "docx": _word,
    "pptx": _slides,
    "json_i18n": _json_files,
    "to_dict": _catalogue,
    "iter_file_rows": _catalogue,
    "files": _two_catalogues,
    "csv": _text("messages.csv", SHEET),
    "csv_targets": _text("messages.csv", SHEET),
    "xlsx": _workbook,
    "xlsx_targets": _workbook,
    "write_jsonl": _catalogue_and_output,
    "tmx_to_json": _converted("units.jsonl"),
    "tmx_to_csv": _converted("memory.csv"),
    "tmx_to_tmx": _converted("copy.tmx"),
    "tmx_to_xliff": _converted("memory.xlf"),
    "csv_to_xliff": _converted("sheet.xlf", _text("messages.csv", SHEET)),
    "xlsx_to_xliff": _converted("book.xlf", _workbook),
    "tmx_from_json": _converted("dump.tmx", _dump),
    "xliff_from_json": _converted("dump.xlf", _dump),
}
# What every row checker of the package is (the modules' ``_checks``-like namespaces hold
# them): the native checker's type.
CHECKER = type(native_api.checker("f", (), "call"))


def _every_checker(skipped):
    """(namespace, name, checker) of every row checker of the loaded modules of the package
    (every writer's among them: loading pavix.exporters loads them all) but ``skipped``."""
    for name, module in list(sys.modules.items()):
        if not name.startswith("pavix"):
            continue
        for namespace in list(vars(module).values()):
            if isinstance(namespace, types.SimpleNamespace) and namespace is not skipped:
                for attribute, checker in list(vars(namespace).items()):
                    if isinstance(checker, CHECKER):
                        yield namespace, attribute, checker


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
# The functions of each module that check through the module's checker; the model's rows of a
# file check through the checker its door holds.
PUBLIC = [
    *(
        pytest.param(module, name, id=f"{module.__name__.removeprefix('pavix.')}.{name}")
        for module in MODULES
        for name in sorted(vars(module.__dict__["_checks"]))
    ),
    pytest.param(pavix.data.dict_projection, "iter_file_rows", id="data.iter_file_rows"),
]


def test_every_function_of_the_table_is_one_the_files_cover():
    assert PUBLIC
    assert {name for _module, name in (p.values for p in PUBLIC)} <= set(FILES)


@pytest.fixture
def checks(monkeypatch):
    """Counts the checks of one call by argument: each argument the module's checker sees, a
    type check below it (or a writer's check) of any value the call was given or the checker
    handed on, and each check of the projection options; and each call of any other row
    checker of the package once the call's own has checked, under "checked again by ...".
    True, False and None are no one argument's own: a check of one of them is not counted by
    identity."""
    counted = collections.Counter()
    arguments = {}

    def install(module, function_name):
        checker = getattr(module._checks, function_name)
        rows = checker.__rows__
        names = [row[0] for row in rows]

        def checking(*values, **named):
            counted.update(names)
            checked = checker(*values, **named)
            given_values = (*values, *named.values())
            for name, given, passed in zip(names, given_values, checked, strict=True):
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

        def expect_stored_text(value, *rest):
            count(value)
            return real_expect_stored_text(value, *rest)

        def counting_writer_check(check, name):
            def checking_writer(*values, **named):
                for value in (*values, *named.values()):
                    count(value)
                if arguments:
                    # Below the call's own check: a check of another row, however its
                    # arguments were made (a path of the call's text is a new object).
                    counted[f"checked again by {name}"] += 1
                return check(*values, **named)

            return checking_writer

        def check_extraction_options(*values):
            counted.update(_operations.PROJECTION_FIELDS[:-1])
            return real_options(*values)

        real_expect, real_options = native_records.expect, native_parsers.check_extraction_options
        real_expect_stored_text = native_records.expect_stored_text
        monkeypatch.setattr(module, "_checks", types.SimpleNamespace(**{function_name: checking}))
        monkeypatch.setattr(native_records, "expect", expect)
        monkeypatch.setattr(native_records, "expect_stored_text", expect_stored_text)
        monkeypatch.setattr(native_parsers, "check_extraction_options", check_extraction_options)
        # Any other row checker the call reaches once its own has checked (a writer's,
        # another module's) checks again.
        for namespace, attribute, check in list(_every_checker(module._checks)):
            monkeypatch.setattr(namespace, attribute, counting_writer_check(check, repr(check)))
        return counted

    return install


async def _awaited(result):
    if inspect.iscoroutine(result):
        return await result
    return [row async for row in result]


def _finished(result):
    """What a call that reads as its result is taken or awaited has done once that is over:
    every row read, the file written."""
    if hasattr(result, "__aiter__") or inspect.iscoroutine(result):
        return asyncio.run(_awaited(result))
    if hasattr(result, "__next__"):
        return list(result)
    return result


@pytest.mark.parametrize(("module", "name"), PUBLIC)
def test_each_argument_is_checked_once_per_call(checks, tmp_path, module, name):
    positional = FILES[name](tmp_path)
    by_keyword = {}
    if isinstance(positional, dict):
        by_keyword = {"filepath": positional.pop("filepath")}
        by_keyword |= {key: _fresh(str(value)) for key, value in positional.items()}
        positional = ()
    elif not isinstance(positional, tuple):
        positional = (pathlib.Path(positional),)
    function = getattr(module, name)
    parameters = inspect.signature(function).parameters
    values = {**GIVEN, **GIVEN_BY_FORMAT.get(name, {})}
    given = {
        key: _fresh(value) if isinstance(value, str) else value for key, value in values.items()
    } | by_keyword
    counted = checks(module, name)
    # The asynchronous forms read nothing before they are iterated: their checks are all
    # made now; a stream is read to its end and a conversion awaited, so that what they read
    # later is counted too.
    result = function(*positional, **{key: given[key] for key in parameters if key in given})
    if inspect.iscoroutine(result):
        result = asyncio.run(result)
    # A mapping of documents by locale is whole already.
    items = None if isinstance(result, dict) else getattr(result, "items", None)
    if items is not None and not isinstance(items, dict):
        collections.deque(items, maxlen=0)
    if name in ("to_dict", "iter_file_rows", "write_jsonl"):
        result = _finished(result)
    assert counted == dict.fromkeys(parameters, 1)


def test_the_facade_checks_each_argument_once(checks, tmp_path):
    path = _catalogue(tmp_path)
    parameters = list(inspect.signature(Pavix.parse).parameters)
    given = {
        key: _fresh(value) if isinstance(value, str) else value for key, value in GIVEN.items()
    }
    # The path and the options through the facade's row, by name.
    counted = checks(pavix.logic, "parse")
    Pavix.parse(pathlib.Path(path), **{key: given[key] for key in parameters if key in given})
    assert counted == collections.Counter(dict.fromkeys(parameters, 1))


# The facade's calls on a document, each given every argument as an object of its own: the
# module whose checker checks them, and the arguments of a call writing into a folder.
FACADE_CALLS = {
    "fuzzy_find": (
        pavix._matching.document,
        lambda folder: {"source": "Open %s", "limit": 7, "threshold": 0.25},
    ),
    "match": (
        pavix._matching.document,
        lambda folder: {
            "source": "Open %s",
            "target_unit_id": "Open %s",
            "previous_source": "Close",
            "next_source": "Save",
            "tag_signature": ("b", "1"),
            "require_context": True,
            "require_tags": True,
        },
    ),
    "output": (
        pavix.logic,
        lambda folder: {"filepath": str(folder / "out.po"), "resolve_placeholders": False},
    ),
    "to_jsonl_async": (
        pavix.logic,
        lambda folder: {
            "filepath": str(folder / "messages.po"),
            "output": str(folder / "out.jsonl"),
            "context": ["source", "target"],
            **{key: GIVEN[key] for key in _operations.PROJECTION_FIELDS},
        },
    ),
}


@pytest.mark.parametrize("name", sorted(FACADE_CALLS))
def test_the_facade_calls_check_each_argument_once(checks, tmp_path, name):
    module, arguments = FACADE_CALLS[name]
    document = Pavix.parse(_catalogue(tmp_path))
    given = {
        key: _fresh(value) if isinstance(value, str) else value
        for key, value in arguments(tmp_path).items()
    }
    counted = checks(module, name)
    _finished(getattr(document, name)(**given))
    parameters = list(inspect.signature(getattr(document, name)).parameters)
    assert counted == dict.fromkeys(parameters, 1)


# The source document of the writers that put translations into one, by the extension the
# facade reads it from.
OUTPUT_SOURCES = {".idml": _package, ".docx": _word, ".pptx": _slides}


@pytest.mark.parametrize("suffix", sorted(_operations.OUTPUT_SUFFIXES))
def test_the_facade_output_checks_each_argument_once_whatever_the_writer(checks, tmp_path, suffix):
    # Its own row checks the path and the switch; the writer of the suffix checks neither
    # again.
    if suffix in OUTPUT_SOURCES:
        # Read from its source, which the facade finds in the document's extensions.
        source = OUTPUT_SOURCES[suffix](tmp_path)
        document = Pavix(getattr(pavix.parse, suffix[1:])(source, "en", "de", progress=False))
    else:
        document = Pavix(pavix.parse.po(_catalogue(tmp_path), "en", "de", progress=False))
        document.document.extensions["input_format"] = "json_i18n"  # ".json" writes JSON i18n
    counted = checks(pavix.logic, "output")
    document.output(_fresh(str(tmp_path / f"out{suffix}")), resolve_placeholders=False)
    assert counted == {"filepath": 1, "resolve_placeholders": 1}
    assert (tmp_path / f"out{suffix}").exists()


# A file of each format a detected read reaches, named so that detection knows it.
DETECTED = {
    "po": _catalogue,
    "pavix": _interchange,
    "pavix_json": _dump,
    "tmx": _text("memory.tmx", TMX),
    "xliff": _text("messages.xlf", XLIFF),
    "html": _text("page.html", PAGE),
    "idml": _package,
    "docx": _word,
    "pptx": _slides,
    "csv": _text("messages.csv", SHEET),
    "xlsx": _workbook,
    "json_i18n": _text("en.json", '{"open": "Open %s"}'),
}


@pytest.mark.parametrize("form", [pavix.parse, pavix.stream, pavix.parse.async_])
@pytest.mark.parametrize("detected", sorted(DETECTED))
def test_a_detected_read_checks_each_argument_once(checks, tmp_path, form, detected):
    # The format's own reading function is reached unchecked, whatever the format.
    path = DETECTED[detected](tmp_path)
    parameters = inspect.signature(form.file).parameters
    given = {
        key: _fresh(value) if isinstance(value, str) else value for key, value in GIVEN.items()
    }
    # Each public path of a detected read is a name of the one function of its form.
    function = form.file.__wrapped__
    counted = checks(sys.modules[function.__module__], function.__name__)
    result = form.file(
        pathlib.Path(path), **{key: given[key] for key in parameters if key in given}
    )
    items = getattr(result, "items", None)
    if items is not None and not isinstance(items, dict):
        collections.deque(items, maxlen=0)
    assert counted == dict.fromkeys(parameters, 1)


class _ServerReached(Exception):
    """Raised where a memory call would first reach its server: its arguments are all checked
    by then."""


async def _server(*arguments, **named):
    raise _ServerReached


def _reached(*arguments, **named):
    raise _ServerReached


# The memory's calls, each given every argument as an object of its own: the module whose
# checker checks them, the call on a handle without a server, and what stands where the
# call would reach the server.
MEMORY_CALLS = {
    "match": (
        pavix.db.operations,
        lambda memory: memory.match_sync(
            source=_fresh("Open %s"),
            source_locale=_fresh("en"),
            target_locale=_fresh("de"),
            previous_source=_fresh("Close"),
            next_source=_fresh("Save"),
            limit=7,
            threshold=0.25,
            source_tags=None,
            tag_signature=("b", "1"),
            require_tags=True,
            placeholder_syntaxes=[_fresh("c-printf")],
        ),
        ("pavix.db.search.matching_search.reading", _server),
    ),
    "match_batch": (
        pavix.db.operations,
        lambda memory: memory.match_batch_sync(
            [{"source": "Open", "source_locale": "en", "target_locale": "de"}],
            limit=7,
            threshold=0.25,
            progress=False,
        ),
        ("pavix.db.search.matching_search.reading", _server),
    ),
    "to_multilingual_document": (
        pavix.db.operations,
        lambda memory: memory.to_multilingual_document_sync(
            source_locale=_fresh("en"), target_locales=[_fresh("de")], include_tags=False
        ),
        ("pavix.db.operations.TranslationMemory._fetch_unit_rows", _server),
    ),
    "load": (
        pavix.db.operations,
        lambda memory: memory.load_sync(
            pavix.logic.Pavix.parse_bytes(CATALOGUE.encode()).document,
            batch_size=3,
            max_batch_bytes=1 << 20,
            project=_fresh("web"),
            domain=_fresh("shop"),
            progress=False,
        ),
        ("pavix.db.load.loading.borrowed", _reached),
    ),
    "connect": (
        pavix.db.connection,
        lambda memory: pavix.db.connection.connect_sync(
            _fresh("dbname=pavix"),
            reader_uri=_fresh("dbname=pavix"),
            pool_size=3,
            min_size=1,
            password=_fresh("secret"),
            password_factory=None,
            ssl=True,
            pipeline=False,
            timeout=5.0,
        ),
        ("pavix.db.connection._create_pool", _server),
    ),
}


@pytest.mark.parametrize("name", sorted(MEMORY_CALLS))
def test_the_memory_calls_check_each_argument_once(checks, monkeypatch, name):
    from pavix.db.operations import TranslationMemory

    module, call, (server, stand_in) = MEMORY_CALLS[name]
    monkeypatch.setattr(server, stand_in)
    memory = TranslationMemory(types.SimpleNamespace(reader=None, writer=None), False)
    counted = checks(module, name)
    with pytest.raises(_ServerReached):
        call(memory)
    function = getattr(module, name, None) or getattr(TranslationMemory, name)
    parameters = [p for p in inspect.signature(function).parameters if p != "self"]
    assert counted == dict.fromkeys(parameters, 1)
