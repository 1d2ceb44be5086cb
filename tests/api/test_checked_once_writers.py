"""Every writing and regeneration function (``export_<format>``, ``regen_<format>`` and their
awaitable twins, each defined once and bound under every other public name of its operation)
and every method of a document's ``export`` and ``regen`` checks each argument once: its
checker sees every argument once, and nothing on the way down to the writer checks a given
value again. Each call does its real work on small files."""

from __future__ import annotations

import asyncio
import collections
import inspect
import json
import sys
import types
import zipfile

import docx
import pptx
import pytest
from pavix.pavixcore import records as native_records

import pavix.exporters
import pavix.parse
import pavix.parse.write
import pavix.parse.write.regen
from pavix import _operations
from pavix._formats._shared.office import backend

CATALOGUE = 'msgid ""\nmsgstr ""\n\nmsgid "Open"\nmsgstr "Öffnen"\n'
PAGE = "<!DOCTYPE html><html><head><title>T</title></head><body><p>Open</p></body></html>"
STORY_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
STORY = (
    f'<?xml version="1.0" encoding="UTF-8"?><idPkg:Story xmlns:idPkg="{STORY_NS}">'
    '<Story Self="u1"><ParagraphStyleRange><CharacterStyleRange><Content>Open</Content>'
    "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"
)


def _checking(function):
    """(the module holding the checks of ``function``, the checker's name there)."""
    written = inspect.unwrap(function)
    module = sys.modules[written.__globals__["__name__"]]
    return module, written.__name__


def _functions():
    """(where the function is, its name, the module holding its checks, their attribute, the
    checker's name there) of every writing and regeneration function of ``pavix.exporters``."""
    for name in pavix.exporters.__all__:
        function = getattr(pavix.exporters, name)
        if inspect.isfunction(inspect.unwrap(function)):
            module, checker = _checking(function)
            yield pavix.exporters, name, module, "_checks", checker


def _label(owner, name):
    if inspect.ismodule(owner):
        return f"{owner.__name__}.{name}"
    return f"{owner.__module__}.{owner.__qualname__}.{name}"


def _regenerates(name):
    return name.startswith("regen_") or name.removesuffix("_async") in _REGENERATION_NAMES


_REGENERATION_NAMES = {row["name"] for row in _operations.REGENERATORS} | {
    alias for alias, _target in _operations.REGENERATOR_ALIASES
}


def _fresh(text):
    # A text object of its own, so that a check of this argument is known by identity.
    return "".join(list(text))


@pytest.fixture(scope="module")
def sources(tmp_path_factory):
    """A small source of every format: the file a writer takes as its source and a
    regeneration as its original."""
    folder = tmp_path_factory.mktemp("sources")
    made = {"po": folder / "messages.po", "html": folder / "page.html"}
    made["po"].write_text(CATALOGUE, encoding="utf-8")
    made["html"].write_text(PAGE, encoding="utf-8")
    made["idml"] = folder / "story.idml"
    with zipfile.ZipFile(made["idml"], "w") as archive:
        archive.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
        archive.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
        archive.writestr("Stories/Story_u1.xml", STORY)
    made["docx"] = folder / "letter.docx"
    letter = docx.Document()
    letter.add_paragraph("Open")
    letter.save(made["docx"])
    made["pptx"] = folder / "deck.pptx"
    deck = pptx.Presentation()
    deck.slides.add_slide(deck.slide_layouts[5]).shapes.add_textbox(0, 0, 9, 9).text = "Open"
    deck.save(made["pptx"])
    catalogue = pavix.parse.po(made["po"], "en", "de")
    for written, suffix in (("xliff", ".xlf"), ("tmx", ".tmx"), ("csv", ".csv")):
        made[written] = folder / f"original{suffix}"
        getattr(pavix.parse.write, written)(catalogue, made[written])
    made["xlsx"] = folder / "original.xlsx"
    pavix.parse.write.xlsx(catalogue, made["xlsx"])
    made["json_i18n"] = made["json"] = folder / "original.json"
    pavix.parse.write.json_i18n(catalogue, made["json"])
    made["dump"] = folder / "dump.json"
    dump = {"source_locale": "en", "target_locale": "de", "data": {"u": {"source": "Open"}}}
    made["dump"].write_text(json.dumps(dump), encoding="utf-8")
    return made


def _document(sources, fmt, *, regenerated):
    """The document read from the original of a regeneration, or from the source of a writer
    that puts translations into its source; else the catalogue, or a sheet for the writers
    that would write a catalogue natively."""
    if regenerated or fmt in ("html", "idml", "docx", "pptx"):
        read = pavix.parse.json_i18n if fmt == "json" else getattr(pavix.parse, fmt)
        # TMX and XLIFF files name their own locales.
        return read(sources[fmt]) if fmt in ("tmx", "xliff") else read(sources[fmt], "en", "de")
    if fmt in ("tmx", "xliff"):
        # Not a PO catalogue, which these formats write natively: their own writer runs.
        return pavix.parse.csv(sources["csv"], "en", "de")
    return pavix.parse.po(sources["po"], "en", "de")


def _arguments(function, sources, output, *, regenerated):
    """Every argument of a call of ``function``, none left to its default, texts as objects of
    their own."""
    name = function.__name__
    fmt = name.removeprefix("export_").removeprefix("regen_").removesuffix("_async")
    given = {}
    for parameter in inspect.signature(function).parameters.values():
        if parameter.name == "document":
            value = _document(sources, fmt, regenerated=regenerated)
        elif parameter.name == "documents":
            value = {_fresh("de"): pavix.parse.po(sources["po"], "en", "de")}
        elif parameter.name == "source_json":
            value = _fresh(str(sources["dump"]))
        elif parameter.name in ("filepath", "output_path", "target_xliff", "target_tmx"):
            value = _fresh(str(output / f"out-{name}"))
        elif parameter.name in ("original_filepath", f"source_{fmt}"):
            value = _fresh(str(sources[fmt]))
        elif parameter.name == "target_locale":
            value = _fresh("de")
        elif isinstance(parameter.default, str):
            value = _fresh(parameter.default)
        else:
            value = parameter.default
        given[parameter.name] = value
    return given


@pytest.fixture(autouse=True)
def _no_checked_reinsertion(monkeypatch):
    """The Office writers and regenerations reach the reinsertion that checks nothing: the
    one that checks again is refused."""

    def refused(*args, **kwargs):
        raise AssertionError("the Office arguments were checked again by the reinsertion")

    monkeypatch.setattr(backend._BACKEND, "reinsert", refused)


def _bound_at_import(function):
    """(module, name) of the native type check itself and of every name a loaded module of
    the package bound it to at import ("_expect = _records.expect")."""
    yield native_records, "expect"
    for module_name, module in list(sys.modules.items()):
        if module_name.startswith("pavix.") and module is not native_records:
            for name, value in list(vars(module).items()):
                if value is function:
                    yield module, name


@pytest.fixture
def checks(monkeypatch):
    """Counts the checks of one call by argument: each argument the module's checker checks
    (it passes on a path some writers take as it is unchecked), and each type check below it
    of a value the call was given or the checker handed on. Gives the counter and the names
    the checker checks."""
    counted = collections.Counter()
    arguments = {}
    real_expect = native_records.expect

    def install(module, name, attribute="_checks"):
        checks = getattr(module, attribute)
        checker = getattr(checks, name)
        rows = checker.__rows__
        names = [row[0] for row in rows]
        checked_names = [row[0] for row in rows if row[2] != 0]

        def checking(*values):
            counted.update(checked_names)
            checked = checker(*values)
            for argument, given, passed in zip(names, values, checked, strict=True):
                if not isinstance(given, bool | type(None) | int):
                    arguments.setdefault(id(given), argument)
                    arguments.setdefault(id(passed), argument)
            return checked

        def expect(value, *rest):
            if id(value) in arguments:
                counted[arguments[id(value)]] += 1
            return real_expect(value, *rest)

        replaced = dict(vars(checks))
        replaced[name] = checking
        monkeypatch.setattr(module, attribute, types.SimpleNamespace(**replaced))
        for holder, held in _bound_at_import(real_expect):
            monkeypatch.setattr(holder, held, expect)
        return counted, checked_names

    return install


def test_the_table_holds_every_writing_function():
    # Each operation in both its forms, but the TMX export of a JSON dump, which has no twin.
    rows = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)
    exporting = [row for row in rows if row["exports"]]
    forms = sum(2 if row["exports"]["async_doc"] else 1 for row in exporting)
    assert len(list(_functions())) == forms + 2 * len(_operations.REGENERATORS)


@pytest.mark.parametrize(
    ("module", "name", "checking", "attribute", "checker"),
    list(_functions()),
    ids=[_label(module, name) for module, name, *_ in _functions()],
)
def test_each_argument_is_checked_once_per_call(
    checks, sources, tmp_path, module, name, checking, attribute, checker
):
    function = getattr(module, name)
    given = _arguments(function, sources, tmp_path, regenerated=_regenerates(name))
    counted, checked_names = checks(checking, checker, attribute)
    result = function(**given)
    if inspect.isawaitable(result):
        asyncio.run(result)
    assert {key: counted[key] for key in checked_names} == dict.fromkeys(checked_names, 1)
    # A path passed on unchecked is checked once where it is used.
    assert max(counted.values()) == 1, counted
    assert set(counted) <= set(given)
    assert list(tmp_path.iterdir()), "the call wrote nothing"


def _methods():
    for row in _operations.WRITERS:
        yield "export", row["name"], pavix.parse.write
    for name in sorted(_REGENERATION_NAMES):
        yield "regen", name, pavix.parse.write.regen


@pytest.mark.parametrize(
    ("proxy", "name", "module"),
    list(_methods()),
    ids=[f"document.{proxy}.{name}" for proxy, name, _ in _methods()],
)
def test_a_document_method_checks_each_argument_once(
    checks, sources, tmp_path, proxy, name, module
):
    function = getattr(module, name)
    given = _arguments(function, sources, tmp_path, regenerated=proxy == "regen")
    document = given.pop("document")
    counted, checked_names = checks(*_checking(function))
    getattr(getattr(document, proxy), name)(**given)
    # The document too, which the method is bound to: by the function's own check, once.
    assert {key: counted[key] for key in checked_names} == dict.fromkeys(checked_names, 1)
    assert max(counted.values()) == 1, counted
    assert set(counted) <= {*given, "document"}
    assert list(tmp_path.iterdir()), "the call wrote nothing"
