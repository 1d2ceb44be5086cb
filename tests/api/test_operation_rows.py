"""The public functions made from the operation rows agree with what they call: a forwarder
takes the parameters of its importer, a write function those of its exporter, and the
awaitable twin those of the blocking form."""

import importlib
import inspect

import pytest

import pavix.parse
import pavix.parse.async_
import pavix.parse.write
import pavix.parse.write.async_
import pavix.stream
import pavix.stream.async_
from pavix import exporters


def _shape(function):
    """Names, kinds and defaults: what a caller of ``function`` relies on."""
    return [
        (parameter.name, parameter.kind, parameter.default)
        for parameter in inspect.signature(function).parameters.values()
    ]


def _forwarders():
    found = []
    for module in (pavix.parse, pavix.parse.async_, pavix.stream, pavix.stream.async_):
        for name in module.__all__:
            forwards_to = getattr(getattr(module, name), "__forwards_to__", None)
            if forwards_to is not None and forwards_to[0] == "pavix.importers":
                found.append(pytest.param(module, name, id=f"{module.__name__}.{name}"))
    return found


@pytest.mark.parametrize(("module", "name"), _forwarders())
def test_a_reading_forwarder_takes_the_parameters_of_its_importer(module, name):
    forwarder = getattr(module, name)
    target_module, target_name, _rows = forwarder.__forwards_to__
    target = getattr(importlib.import_module(target_module), target_name)
    assert _shape(forwarder) == _shape(target)


WRITERS = sorted(pavix.parse.write.async_.__all__)


@pytest.mark.parametrize("name", WRITERS)
def test_a_write_function_and_its_awaitable_twin_take_the_exporters_parameters(name):
    blocking = getattr(pavix.parse.write, name)
    awaitable = getattr(pavix.parse.write.async_, name)
    exporter_name = "export_json_i18n" if name == "json" else f"export_{name}"
    exporter = getattr(exporters, exporter_name)
    exporter_async = getattr(exporters, exporter_name + "_async")
    assert _shape(blocking) == _shape(awaitable) == _shape(exporter) == _shape(exporter_async)
    assert inspect.iscoroutinefunction(awaitable)
    assert not inspect.iscoroutinefunction(blocking)


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: pavix.parse.write.po(), "missing 2 required positional arguments"),
        (lambda: pavix.parse.write.async_.tmx(None, "x", True), "takes 2 positional arguments"),
        (lambda: pavix.parse.write.csv(None, "x", header="no"), "unexpected keyword argument"),
    ],
)
def test_a_call_that_does_not_fit_fails_as_a_written_function_does(call, message):
    with pytest.raises(TypeError, match=message):
        call()


# The translation memory's reading operations as they were written by hand: parameters (after
# ``self``) and what the blocking form gives; the awaitable form gives a coroutine of it.
MEMORY_OPERATIONS = [
    ("setup", "partitioned: 'bool' = True", "None"),
    (
        "reindex_placeholders",
        "*, batch_size: 'int' = 1000, max_batch_bytes: 'int' = 16777216",
        "int",
    ),
    (
        "load",
        "document: 'Structure', *, batch_size: 'int' = 5000, max_batch_bytes: 'int' = 16777216, "
        "project: 'str' = '', domain: 'str' = '', progress: 'bool' = True",
        "LoadStats",
    ),
    (
        "unit",
        "unit_key: 'str', *, source_locale: 'str' = '', target_locale: 'str' = '', "
        "include_tags: 'bool' = True",
        "Data",
    ),
    (
        "to_document",
        "*, source_locale: 'str', target_locale: 'str', include_tags: 'bool' = True",
        "BaseStructure",
    ),
    (
        "to_multilingual_document",
        "*, source_locale: 'str', target_locales: 'Any' = (), include_tags: 'bool' = True",
        "BaseStructure",
    ),
]


def _document():
    from pavix.data.structure import BaseStructure

    return BaseStructure(source_locale="en", target_locale="de", data={})


DOCUMENT = _document()


def _memory():
    from pavix.db.operations import TranslationMemory

    return TranslationMemory(None, False)


@pytest.mark.parametrize(("name", "parameters", "returns"), MEMORY_OPERATIONS)
def test_a_memory_operation_and_its_blocking_twin_keep_their_signatures(name, parameters, returns):
    from pavix.db.operations import TranslationMemory

    awaitable = getattr(TranslationMemory, name)
    blocking = getattr(TranslationMemory, name + "_sync")
    assert str(inspect.signature(awaitable)) == (
        f"(self, {parameters}) -> 'Coroutine[Any, Any, {returns}]'"
    )
    assert str(inspect.signature(blocking)) == f"(self, {parameters}) -> '{returns}'"
    assert awaitable.__qualname__ == f"TranslationMemory.{name}"
    assert blocking.__module__ == "pavix.db.operations"
    assert awaitable.__doc__ is None and blocking.__doc__ is None
    assert not inspect.iscoroutinefunction(awaitable)
    assert not inspect.iscoroutinefunction(blocking)


MATCH_PARAMETERS = (
    "*, source: 'str', source_locale: 'str', target_locale: 'str', previous_source: 'str' = '', "
    "next_source: 'str' = '', limit: 'int' = 5, threshold: 'float' = 0.5, "
    "source_tags: 'Tags | None' = None, tag_signature: 'TagSignature | None' = None, "
    "require_tags: 'bool' = False, placeholder_syntaxes: 'Iterable[str] | None' = None"
)


@pytest.mark.parametrize(
    ("name", "parameters", "returns", "doc"),
    [
        (
            "match",
            MATCH_PARAMETERS,
            "list[MatchResult]",
            "The best stored matches of one source text, applicable ones first.",
        ),
        (
            "match_batch",
            "inputs: 'Iterable[MatchInput]', *, limit: 'int' = 5, threshold: 'float' = 0.5, "
            "progress: 'bool' = True",
            "list[list[MatchResult]]",
            "The results of every input, in input order; in pipeline mode on one connection.",
        ),
    ],
)
def test_the_match_searches_keep_their_signatures_and_documentation(name, parameters, returns, doc):
    from pavix.db.matching_search import _MatcherMixin

    awaitable = getattr(_MatcherMixin, name)
    blocking = getattr(_MatcherMixin, name + "_sync")
    assert str(inspect.signature(awaitable)) == (
        f"(self, {parameters}) -> 'Coroutine[Any, Any, {returns}]'"
    )
    assert str(inspect.signature(blocking)) == f"(self, {parameters}) -> '{returns}'"
    assert (awaitable.__doc__, blocking.__doc__) == (doc, f"Blocking twin of `{name}`.")
    assert blocking.__qualname__ == f"_MatcherMixin.{name}_sync"
    assert blocking.__module__ == "pavix.db.matching_search"


def test_the_memory_stream_keeps_its_signature():
    from pavix.db.operations import TranslationMemory

    assert str(inspect.signature(TranslationMemory.stream)) == (
        "(self, *, source_locale: 'str', target_locale: 'str', include_tags: 'bool' = True, "
        "batch_size: 'int' = 1000) -> 'TranslationMemoryStream'"
    )


@pytest.mark.parametrize(
    ("call", "entry", "expected"),
    [
        (lambda m: m.setup_sync(), "_setup", (True,)),
        (lambda m: m.setup_sync(False), "_setup", (False,)),
        (
            lambda m: m.reindex_placeholders_sync(batch_size=3),
            "_reindex_placeholders",
            (3, 16 * 1024 * 1024),
        ),
        (
            lambda m: m.load_sync(DOCUMENT, max_batch_bytes=9, domain="d", progress=False),
            "_load",
            (DOCUMENT, 5000, 9, "", "d", False),
        ),
        (
            lambda m: m.match_sync(
                source="s", source_locale="en", target_locale="de", next_source="n", limit=2
            ),
            "_match",
            ("s", "en", "de", "", "n", 2, 0.5, None, None, False, None),
        ),
        (
            lambda m: m.match_sync(
                source="s",
                source_locale="en",
                target_locale="de",
                previous_source="p",
                threshold=0.25,
                tag_signature=(),
                require_tags=True,
                placeholder_syntaxes=("printf",),
            ),
            "_match",
            ("s", "en", "de", "p", "", 5, 0.25, None, (), True, ["printf"]),
        ),
        (
            lambda m: m.match_batch_sync([], threshold=1, progress=False),
            "_match_batch",
            ([], 5, 1, False),
        ),
        (lambda m: m.unit_sync("k"), "_unit", ("k", "", "", True)),
        (
            lambda m: m.unit_sync("k", source_locale="en", target_locale="de", include_tags=False),
            "_unit",
            ("k", "en", "de", False),
        ),
        (
            lambda m: m.to_document_sync(source_locale="en", target_locale="de"),
            "_to_document",
            ("en", "de", True),
        ),
        (
            lambda m: m.to_document_sync(
                source_locale="en", target_locale="de", include_tags=False
            ),
            "_to_document",
            ("en", "de", False),
        ),
        (
            lambda m: m.to_multilingual_document_sync(source_locale="en"),
            "_to_multilingual_document",
            ("en", (), True),
        ),
        (
            lambda m: m.to_multilingual_document_sync(
                source_locale="en", target_locales="de", include_tags=False
            ),
            "_to_multilingual_document",
            ("en", ("de",), False),
        ),
        (
            lambda m: m.to_multilingual_document_sync(
                source_locale="en", target_locales=iter(["de", "fr"])
            ),
            "_to_multilingual_document",
            ("en", ("de", "fr"), True),
        ),
    ],
)
def test_a_memory_operation_hands_every_argument_to_its_entry(monkeypatch, call, entry, expected):
    from pavix.db.operations import TranslationMemory

    async def recorded(self, *arguments):
        return arguments

    monkeypatch.setattr(TranslationMemory, entry, recorded)
    assert call(_memory()) == expected


def test_the_memory_stream_takes_every_argument():
    stream = _memory().stream(
        source_locale="en", target_locale="de", include_tags=False, batch_size=7
    )
    assert (
        stream._source_locale,
        stream._target_locale,
        stream._include_tags,
        stream._batch_size,
    ) == ("en", "de", False, 7)
    assert _memory().stream(source_locale="en", target_locale="de")._include_tags is True


NUL = "PostgreSQL cannot store it"
MATCH_ARGUMENTS = {"source": "s", "source_locale": "en", "target_locale": "de"}


@pytest.mark.parametrize(
    ("name", "args", "keywords", "error", "message"),
    [
        ("setup", (1,), {}, TypeError, "partitioned: bool object expected; got int"),
        ("reindex_placeholders", (), {"max_batch_bytes": 1.5}, TypeError, "max_batch_bytes: int"),
        ("load", ({},), {}, TypeError, "document: Structure object expected; got dict"),
        ("load", (DOCUMENT,), {"batch_size": "x", "progress": 1}, TypeError, "batch_size: int"),
        ("load", (DOCUMENT,), {"domain": b""}, TypeError, "domain: str object"),
        ("match", (), {**MATCH_ARGUMENTS, "source": "s\0"}, ValueError, "source holds U\\+0000"),
        (
            "match",
            (),
            {**MATCH_ARGUMENTS, "require_tags": 1, "placeholder_syntaxes": [1]},
            TypeError,
            "require_tags has the wrong type: int",
        ),
        ("match_batch", ([],), {"limit": "1"}, TypeError, "limit must be int, not str"),
        ("unit", (1,), {}, TypeError, "unit_key: str object expected; got int"),
        ("unit", ("k",), {"target_locale": None}, TypeError, "target_locale: str object"),
        ("unit", ("k",), {"include_tags": 1}, TypeError, "include_tags: bool object"),
        (
            "unit",
            ("k",),
            {"source_locale": "a\0"},
            ValueError,
            f"source_locale holds U\\+0000; {NUL}",
        ),
        # Every type is checked before any text is refused.
        ("unit", ("k\0",), {"include_tags": 1}, TypeError, "include_tags: bool object"),
        (
            "to_document",
            (),
            {"source_locale": "e\0", "target_locale": "d\0"},
            ValueError,
            "source_locale holds U\\+0000",
        ),
        (
            "to_multilingual_document",
            (),
            {"source_locale": "en", "target_locales": [1]},
            TypeError,
            "target_locales: iterable of str object expected; got int",
        ),
        # The locales are checked after the switch, and before the source locale's text.
        (
            "to_multilingual_document",
            (),
            {"source_locale": "en", "include_tags": 0, "target_locales": [1]},
            TypeError,
            "include_tags: bool object",
        ),
        (
            "to_multilingual_document",
            (),
            {"source_locale": "e\0", "target_locales": ["a\0"]},
            ValueError,
            "target_locales holds U\\+0000",
        ),
        (
            "to_multilingual_document",
            (),
            {"source_locale": "en", "target_locales": 5},
            TypeError,
            "'int' object is not iterable",
        ),
    ],
)
@pytest.mark.parametrize("blocking", [False, True])
def test_a_memory_operation_refuses_as_it_did(name, args, keywords, error, message, blocking):
    memory = _memory()
    with pytest.raises(error, match=f"^{message}"):
        getattr(memory, name + ("_sync" if blocking else ""))(*args, **keywords)


@pytest.mark.parametrize(
    ("keywords", "error", "message"),
    [
        (
            {"source_locale": 1, "target_locale": "de", "batch_size": "x"},
            TypeError,
            "batch_size: int",
        ),
        (
            {"source_locale": "en", "target_locale": "de", "batch_size": 0},
            ValueError,
            "batch_size must be at least 1",
        ),
        ({"source_locale": 1, "target_locale": "de"}, TypeError, "source_locale: str"),
        (
            {"source_locale": "en", "target_locale": "de", "include_tags": 2},
            TypeError,
            "include_tags: bool",
        ),
    ],
)
def test_the_memory_stream_refuses_as_it_did(keywords, error, message):
    with pytest.raises(error, match=f"^{message}"):
        _memory().stream(**keywords)
