import importlib
import json
import subprocess
import sys

import pytest

import pavix
from pavix._compiled_manifest import EXPECTED_COMPILED_MODULES

LISTED = [
    "Pavix",
    "async_",
    "convert",
    "database",
    "export",
    "parse",
    "placeholders",
    "stream",
    "types",
    "write",
]


def _child(code):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


def test_importing_the_package_loads_no_extension_and_no_reader():
    loaded = _child(
        "import json, sys, pavix; print(json.dumps(sorted(m for m in sys.modules "
        "if m.startswith('pavix'))))"
    )
    # Besides the package's lazy face, only the document model's doors and their filler,
    # whose lookups import the writers and the reading side at their first call.
    assert loaded == [
        "pavix",
        "pavix._importing",
        "pavix._lazy_face",
        "pavix._model_doors",
        "pavix.data",
        "pavix.data._doors",
    ]


def test_the_package_lists_its_public_names_only():
    assert dir(pavix) == LISTED
    listed = pavix.__dir__()
    listed.append("io")
    assert pavix.__dir__() == LISTED


@pytest.mark.parametrize(
    ("name", "module", "attribute"),
    [
        ("Pavix", "pavix.logic", "Pavix"),
        ("MatchResult", "pavix.logic", "MatchResult"),
        ("TieType", "pavix.data.tag_types", "TieType"),
        ("Data", "pavix.data.structure", "Data"),
    ],
)
def test_names_resolve_to_the_objects_of_their_modules(name, module, attribute):
    assert getattr(pavix, name) is getattr(importlib.import_module(module), attribute)


@pytest.mark.parametrize("name", ["parse", "stream", "io", "quick_parse", "convert", "types"])
def test_module_names_give_the_modules(name):
    # Asked of the lookup itself: a submodule already imported is an attribute of the package.
    assert pavix.__getattr__(name) is importlib.import_module("pavix." + name)


@pytest.mark.parametrize(
    ("name", "message"),
    [
        # A submodule the package does not serve: the import system's question at a
        # ``from pavix import ...``, answered with the name alone.
        ("logic", "logic"),
        ("importers", "importers"),
        ("nothing_here", "module 'pavix' has no attribute 'nothing_here'"),
    ],
)
def test_other_names_are_an_attribute_error(name, message):
    with pytest.raises(AttributeError) as caught:
        pavix.__getattr__(name)
    assert caught.value.args == (message,)


def test_io_offers_the_two_dump_readers_and_the_errors_of_a_refused_unit():
    io = importlib.import_module("pavix.io")
    assert io.__all__ == [
        "RefusedUnitError",
        "UnplacedTranslationError",
        "load_pavix_json",
        "load_pavix_json_bytes",
    ]
    assert issubclass(io.UnplacedTranslationError, io.RefusedUnitError)
    assert issubclass(io.RefusedUnitError, ValueError)


def _provided(name):
    try:
        return importlib.util.find_spec(name) is not None
    except ModuleNotFoundError:
        return False


def test_the_manifest_is_sorted_and_every_module_this_package_holds_imports():
    names = list(EXPECTED_COMPILED_MODULES)
    assert len(names) == 118 and names == sorted(names)
    provided = [name for name in names if _provided(name)]
    for name in provided:
        try:
            importlib.import_module(name)
        except ModuleNotFoundError as error:
            # Only a listed module that another part of the package has not delivered yet
            # may be missing underneath.
            assert error.name in names and not _provided(error.name), error
    assert {
        "pavix._checking",
        "pavix._compiled_manifest",
        "pavix.logic",
        "pavix.parse",
        "pavix.parse.async_",
        "pavix.stream",
        "pavix.stream.async_",
        "pavix.quick_parse",
        "pavix.quick_parse.async_",
        "pavix.convert",
        "pavix.io",
        "pavix.write",
    } <= set(provided)


@pytest.mark.parametrize(
    ("module", "names"),
    [
        (
            "pavix.parse",
            "TmxParallelOptions TmxParseMode async_ csv csv_targets docx file files html idml "
            "json_i18n pavix pavix_json po po_targets pptx tmx tmx_parallel to_dict write xliff "
            "xlsx xlsx_targets",
        ),
        (
            "pavix.parse.async_",
            "csv docx file html idml json_i18n pavix pavix_json po pptx tmx to_dict xliff xlsx",
        ),
        (
            "pavix.stream",
            "PavixJsonContext async_ csv docx file html idml json_i18n pavix pavix_json po pptx "
            "tmx tmx_parallel to_dict write_jsonl xliff xlsx",
        ),
        (
            "pavix.stream.async_",
            "csv docx file html idml json_i18n pavix pavix_json po pptx tmx tmx_batches to_dict "
            "write_jsonl xliff xlsx",
        ),
    ],
)
def test_public_modules_list_their_names(module, names):
    loaded = importlib.import_module(module)
    assert loaded.__all__ == names.split()
    missing = [name for name in loaded.__all__ if name != "write" and not hasattr(loaded, name)]
    assert missing == []
    for name in (
        "PoImportMode",
        "DEFAULT_DICT_FIELDS",
        "DictField",
        "StringMode",
        "TagSyntax",
        "TranslationRow",
        "UnsupportedTagPolicy",
    ):
        assert hasattr(loaded, name) and name not in loaded.__all__


WRITE_NAMES = "csv docx html idml json json_i18n pavix po pptx tmx xliff xlsx".split()


def test_write_re_exports_the_write_functions():
    import pavix.parse.write

    write = importlib.import_module("pavix.write")
    assert write.__all__ == WRITE_NAMES
    for name in WRITE_NAMES:
        # A name of its own (a refusal names the path called) of the one function.
        assert getattr(write, name).__wrapped__ is getattr(pavix.parse.write, name).__wrapped__


# What a public module may load only when a call needs it: the event loop (the asynchronous
# twins), lxml and the readers (`pavix.parsers`), the asynchronous extraction bridge, the
# import pipeline and the introspection modules.
DEFERRED_BY_PUBLIC_MODULES = [
    "asyncio",
    "lxml",
    "inspect",
    "dataclasses",
    "tempfile",
    "pavix.parsers",
    "pavix._reading.async_bridge",
    "pavix.importers",
    "pavix.parse.write",
]


@pytest.mark.parametrize("module", ["pavix.parse", "pavix.stream", "pavix.convert", "pavix.logic"])
def test_importing_a_public_module_loads_none_of_what_only_calls_need(module):
    loaded = _child(
        f"import json, sys, {module}; "
        f"print(json.dumps([m for m in {DEFERRED_BY_PUBLIC_MODULES!r} if m in sys.modules]))"
    )
    assert loaded == []


@pytest.mark.parametrize(
    ("module", "name", "home"),
    [
        ("pavix.parse", "async_", "pavix.parse.async_"),
        ("pavix.parse", "write", "pavix.parse.write"),
        ("pavix.parse", "TmxParallelOptions", "pavix.parsers.tmx.parallel"),
        ("pavix.stream", "async_", "pavix.stream.async_"),
        ("pavix.stream", "PavixJsonContext", "pavix.io.stream_json"),
        ("pavix.quick_parse", "async_", "pavix.quick_parse.async_"),
        ("pavix.types", "BaseStructure", "pavix.data.structure"),
        ("pavix.types", "StreamingTargetSplit", "pavix.data.targets"),
    ],
)
def test_deferred_names_are_served_on_first_use(module, name, home):
    value = getattr(importlib.import_module(module), name)
    owner = importlib.import_module(home)
    assert value is (owner if name.endswith("_") or name == "write" else getattr(owner, name))
    assert name in dir(importlib.import_module(module)) or name in vars(
        importlib.import_module(module)
    )


# The names each public module binds for its callers' annotations and defaults, beside its
# functions; importing it loads none of the pipelines its functions forward to.
TYPES_NAMES = [
    "DEFAULT_DICT_FIELDS",
    "DictField",
    "StringMode",
    "TagSyntax",
    "TranslationRow",
    "UnsupportedTagPolicy",
]
PIPELINES = [
    "pavix.importers",
    "pavix.logic",
    "pavix._formats.jsonl.writer",
    "pavix.exporters",
    "lxml",
]


@pytest.mark.parametrize(
    ("module", "names"),
    [
        ("pavix.parse", ["PoImportMode", "TmxParseMode", "TmxParallelOptions", *TYPES_NAMES]),
        (
            "pavix.parse.async_",
            ["Data", "ExtractItem", "PoImportMode", "TmxParseMode", *TYPES_NAMES],
        ),
        ("pavix.stream", ["PavixJsonContext", "PoImportMode", "TmxParseMode", *TYPES_NAMES]),
        (
            "pavix.stream.async_",
            ["Data", "ExtractItem", "TmxBatch", "PoImportMode", "TmxParseMode", *TYPES_NAMES],
        ),
        ("pavix.quick_parse", []),
        ("pavix.quick_parse.async_", []),
        ("pavix.convert", []),
    ],
)
def test_a_public_module_binds_its_names_and_loads_no_pipeline(module, names):
    loaded, missing = _child(
        f"import importlib, json, sys; module = importlib.import_module({module!r}); "
        f"loaded = [m for m in {PIPELINES!r} if m in sys.modules]; "
        f"print(json.dumps([loaded, [n for n in {names!r} if not hasattr(module, n)]]))"
    )
    assert (loaded, missing) == ([], [])
