"""The registry, with the reader modules replaced by test doubles served by an import hook."""

import dataclasses
import importlib
import importlib.abc
import importlib.util
import sys

import pytest

import pavix
import pavix.parsers

READER_MODULES = [
    ("pavix.parsers.csv.extraction", "CsvExtractor"),
    ("pavix.parsers.html.extraction", "HtmlExtractor"),
    ("pavix.parsers.idml.extraction", "IdmlExtractor"),
    ("pavix.parsers.json_i18n.extraction", "JsonI18nExtractor"),
    ("pavix.parsers.pavix.extraction", "PavixExtractor"),
    ("pavix.parsers.po.extraction", "PoExtractor"),
    ("pavix.parsers.tmx.extraction", "TmxExtractor"),
    ("pavix.parsers.tmx.models", "TmxParseMode"),
    ("pavix.parsers.tmx.parallel", "TmxParallelOptions"),
    ("pavix.parsers.xliff.extraction", "XliffExtractor"),
    ("pavix.parsers.xlsx.extraction", "XlsxExtractor"),
]
PACKAGES = sorted({name.rsplit(".", 1)[0] for name, _ in READER_MODULES})

EXPORTS = [
    "CsvExtractor",
    "ExtractorNamespace",
    "HtmlExtractor",
    "IdmlExtractor",
    "JsonI18nExtractor",
    "PavixExtractor",
    "PoExtractor",
    "TmxExtractor",
    "TmxParallelOptions",
    "TmxParseMode",
    "XliffExtractor",
    "XlsxExtractor",
    "extractors",
]
FIELDS = ["csv", "html", "idml", "json", "json_i18n", "pavix", "po", "tmx", "xliff", "xlsx"]


class Doubles(importlib.abc.MetaPathFinder, importlib.abc.Loader):
    """Serves reader modules whose classes only count how often they are built."""

    def __init__(self, contents):
        self.contents = contents  # module name -> dict of attributes, or an exception to raise
        self.imported = []
        self.built = []

    def find_spec(self, name, path, target=None):
        if name in self.contents or name in PACKAGES:
            return importlib.util.spec_from_loader(name, self, is_package=name in PACKAGES)
        return None

    def create_module(self, spec):
        return None

    def exec_module(self, module):
        content = self.contents.get(module.__name__)
        if content is None:
            return
        self.imported.append(module.__name__)
        if isinstance(content, BaseException):
            raise content
        module.__dict__.update(content)


def double_class(name, built):
    def __init__(self, *args, **kwargs):
        built.append(name)

    return type(name, (), {"__init__": __init__})


@pytest.fixture
def fresh_registry(monkeypatch):
    """Imports pavix.parsers afresh over the given doubles; everything is undone after."""
    before = set(sys.modules)

    def load(contents):
        finder = Doubles(contents)
        for name in [*PACKAGES, *(name for name, _ in READER_MODULES), "pavix.parsers"]:
            monkeypatch.delitem(sys.modules, name, raising=False)
        monkeypatch.setattr(pavix, "parsers", pavix.parsers)
        monkeypatch.setattr(sys, "meta_path", [finder, *sys.meta_path])
        return finder, importlib.import_module("pavix.parsers")

    yield load
    for name in set(sys.modules) - before:
        del sys.modules[name]


def all_doubles(built):
    return {module: {cls: double_class(cls, built)} for module, cls in READER_MODULES}


def test_every_reader_is_imported_in_order_and_registered(fresh_registry):
    built = []
    finder, registry = fresh_registry(all_doubles(built))
    assert finder.imported == [module for module, _ in READER_MODULES]
    assert registry.__all__ == EXPORTS
    namespace = registry.extractors
    assert [field.name for field in dataclasses.fields(namespace)] == FIELDS
    for module, cls in READER_MODULES:
        assert getattr(registry, cls) is sys.modules[module].__dict__[cls]
    assert namespace.json is namespace.json_i18n is registry.JsonI18nExtractor
    assert namespace.pavix is registry.PavixExtractor and namespace.tmx is registry.TmxExtractor
    assert built == []  # importing builds no reader


def test_namespace_is_frozen_and_can_serve_another_class(fresh_registry):
    built = []
    _, registry = fresh_registry(all_doubles(built))
    with pytest.raises(AttributeError):
        registry.extractors.po = object
    other = double_class("OtherPo", built)
    own = registry.ExtractorNamespace(po=other)
    assert own.po is other and registry.extractors.po is registry.PoExtractor
    assert registry.ExtractorNamespace(other).csv is other  # positionally, in field order
    own.po("file.po")
    assert built == ["OtherPo"]
    assert registry.ExtractorNamespace.__module__ == "pavix.parsers"


def test_failing_reader_module_fails_the_import(fresh_registry):
    contents = all_doubles([])
    contents["pavix.parsers.po.extraction"] = RuntimeError("broken reader")
    with pytest.raises(RuntimeError, match="broken reader"):
        fresh_registry(contents)


def test_reader_missing_a_dependency_fails_the_import(fresh_registry):
    contents = all_doubles([])
    missing = ModuleNotFoundError("No module named 'openpyxl'", name="openpyxl")
    contents["pavix.parsers.xlsx.extraction"] = missing
    with pytest.raises(ModuleNotFoundError, match="openpyxl"):
        fresh_registry(contents)


def test_a_reader_module_missing_from_the_build_fails_the_import(fresh_registry):
    contents = all_doubles([])
    del contents["pavix.parsers.xliff.extraction"]
    with pytest.raises(ModuleNotFoundError) as raised:
        fresh_registry(contents)
    assert raised.value.name == "pavix.parsers.xliff.extraction"


def test_the_installed_registry_holds_only_real_reader_classes():
    modules = dict((cls, module) for module, cls in READER_MODULES)
    for name in pavix.parsers.__all__:
        if name in ("ExtractorNamespace", "extractors"):
            continue
        assert getattr(pavix.parsers, name) is vars(importlib.import_module(modules[name]))[name]
    for field in dataclasses.fields(pavix.parsers.extractors):
        assert getattr(pavix.parsers.extractors, field.name).__module__.startswith("pavix.parsers.")
