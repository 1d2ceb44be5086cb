"""Every public writing function (``pavix.parse.write``, its ``async_`` and ``regen``, the
regenerations of ``pavix.exporters.regen``, and
the members of ``pavix.exporters.write`` and ``async_`` that have a check of their own, and
the exporters ``export_<format>`` and their twins that check by their row) and
every method of a document's ``export`` and ``regen`` checks each argument once: its checker
sees every argument once, and nothing on the way down to the writer checks a given value
again. Each call does its real work on small files."""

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
import pavix.parse.write.async_
import pavix.parse.write.regen
from pavix._formats._shared.office import backend
from pavix._writing import document_outputs

CATALOGUE = 'msgid ""\nmsgstr ""\n\nmsgid "Open"\nmsgstr "Öffnen"\n'
PAGE = "<!DOCTYPE html><html><head><title>T</title></head><body><p>Open</p></body></html>"
STORY_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
STORY = (
    f'<?xml version="1.0" encoding="UTF-8"?><idPkg:Story xmlns:idPkg="{STORY_NS}">'
    '<Story Self="u1"><ParagraphStyleRange><CharacterStyleRange><Content>Open</Content>'
    "</CharacterStyleRange></ParagraphStyleRange></Story></idPkg:Story>"
)
MODULES = (pavix.parse.write, pavix.parse.write.async_, pavix.parse.write.regen)
# The modules of regenerations, whose functions take an original.
REGENERATIONS = (pavix.parse.write.regen, pavix.exporters.regen)
# The exporter namespaces and the attribute of pavix.exporters that holds their checks.
NAMESPACES = ((pavix.exporters.write, "_write_checks"), (pavix.exporters.async_, "_async_checks"))
# The exporters (export_<name> and its asynchronous twin, where it has one) that check once.
EXPORTERS = (
    *("tmx", "po", "json_i18n", "pavix", "xliff", "html", "idml", "csv", "xlsx"),
    *("xliff_targets", "xliff_from_json", "tmx_from_json", "docx", "pptx"),
)


def _functions():
    """(where the function is, its name, the module holding its checks, their attribute, the
    checker's name there)."""
    for module in MODULES:
        for name in module.__all__:
            if not inspect.ismodule(getattr(module, name)):
                yield module, name, module, "_checks", name
    for name in pavix.exporters.regen.__all__:
        yield pavix.exporters.regen, name, pavix.exporters.regen, "_checks", name[len("regen_") :]
    for namespace, attribute in NAMESPACES:
        for name in vars(getattr(pavix.exporters, attribute)):
            yield namespace, name, pavix.exporters, attribute, name
    for fmt in EXPORTERS:
        # The writer module the exporter reads its checks from (its public home is another).
        home = sys.modules[getattr(pavix.exporters, f"export_{fmt}").__globals__["__name__"]]
        for suffix in ("", "_async"):
            if hasattr(pavix.exporters, f"export_{fmt}{suffix}"):
                yield pavix.exporters, f"export_{fmt}{suffix}", home, "_checks", fmt + suffix


def _label(owner, name):
    if inspect.ismodule(owner):
        return f"{owner.__name__}.{name}"
    return f"{owner.__module__}.{owner.__qualname__}.{name}"


def _format(module, name):
    """The format a function writes ("json" writes JSON i18n)."""
    return name.removesuffix("_async") if module in REGENERATIONS else name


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


def _arguments(module, name, sources, output):
    """Every argument of the call, none left to its default, texts as objects of their own."""
    fmt = _format(
        module, name.removeprefix("export_").removeprefix("regen_").removesuffix("_async")
    )
    function = getattr(module, name)
    given = {}
    for parameter in inspect.signature(function).parameters.values():
        if parameter.name == "document":
            value = _document(sources, fmt, regenerated=module in REGENERATIONS)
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
    # export_tmx_from_json has no asynchronous twin.
    assert len(list(_functions())) == 12 + 12 + 22 + 20 + 12 + 12 + 2 * len(EXPORTERS) - 1


@pytest.mark.parametrize(
    ("module", "name", "checking", "attribute", "checker"),
    list(_functions()),
    ids=[_label(module, name) for module, name, *_ in _functions()],
)
def test_each_argument_is_checked_once_per_call(
    checks, sources, tmp_path, module, name, checking, attribute, checker
):
    given = _arguments(module, name, sources, tmp_path)
    counted, checked_names = checks(checking, checker, attribute)
    result = getattr(module, name)(**given)
    if inspect.isawaitable(result):
        asyncio.run(result)
    assert {key: counted[key] for key in checked_names} == dict.fromkeys(checked_names, 1)
    # A path passed on unchecked is checked once where it is used.
    assert max(counted.values()) == 1, counted
    assert set(counted) <= set(given)
    assert list(tmp_path.iterdir()), "the call wrote nothing"


def _methods():
    for module, name, *_ in _functions():
        if module in MODULES[::2] and not name.endswith("_async"):
            yield ("export" if module is pavix.parse.write else "regen"), module, name


@pytest.mark.parametrize(
    ("proxy", "module", "name"),
    list(_methods()),
    ids=[f"document.{proxy}.{name}" for proxy, _, name in _methods()],
)
def test_a_document_method_checks_each_argument_once(
    checks, sources, tmp_path, proxy, module, name
):
    given = _arguments(module, name, sources, tmp_path)
    document = given.pop("document")
    counted, checked_names = checks(document_outputs, name, f"_{proxy}_checks")
    checks(module, name)  # a method that went through the public function counts twice
    getattr(getattr(document, proxy), name)(**given)
    assert {key: counted[key] for key in checked_names} == dict.fromkeys(checked_names, 1)
    assert max(counted.values()) == 1, counted
    assert set(counted) <= set(given)
    assert list(tmp_path.iterdir()), "the call wrote nothing"
