"""What importing the import pipeline loads, and what a short import loads on top, each in an
interpreter of its own (so that no other test has loaded a module already)."""

import json
import subprocess
import sys

import pytest

# Libraries that only some calls need: the event loop for the asynchronous imports, the bar
# library for a long import, lxml and the reader registry for the element paths, and the
# introspection modules for signatures and the dataclass protocol.
DEFERRED = [
    "asyncio",
    "tqdm",
    "importlib.metadata",
    "lxml",
    "lxml.etree",
    "inspect",
    "dataclasses",
    "pavix.parsers",
    "pavix.tabular",
]

CATALOGUE = 'msgid ""\nmsgstr ""\n"Language: de\\n"\n\nmsgid "Hello %s"\nmsgstr "Hallo %s"\n'


# Modules only annotations need: the pipeline and a catalogue's eager import keep them out.
ANNOTATIONS_ONLY = ["typing", "re", "contextlib", "pavix._reading.async_bridge"]


def loaded_after(script, watched=DEFERRED):
    # Listed before json is imported, which loads the regular expression module.
    listing = f"loaded = [m for m in {watched!r} if m in sys.modules]"
    probe = f"import sys\n{script}\n{listing}\nimport json\nprint(json.dumps(loaded))"
    done = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, check=True)
    return json.loads(done.stdout.strip().splitlines()[-1])


@pytest.mark.parametrize(
    "call",
    [
        "",
        "assert len(import_po(PATH).data) == 1",
        "assert len(import_po(PATH, progress=False).data) == 1",
        "assert len(list(stream_po(PATH).items)) == 1",
    ],
    ids=["import only", "import_po", "import_po without bar", "stream_po"],
)
def test_importing_the_pipeline_and_a_short_po_import_load_none_of_the_deferred_libraries(
    tmp_path, call
):
    catalogue = tmp_path / "c.po"
    catalogue.write_text(CATALOGUE, encoding="utf-8")
    script = f"from pavix.importers import import_po, stream_po\nPATH = {str(catalogue)!r}\n{call}"
    assert loaded_after(script) == []


@pytest.mark.parametrize(
    "call",
    [
        "",
        "assert len(import_po(PATH).data) == 1",
        "assert len(import_po(PATH, progress=False).data) == 1",
    ],
    ids=["import only", "import_po", "import_po without bar"],
)
def test_the_pipeline_and_an_eager_po_import_load_nothing_only_annotations_need(tmp_path, call):
    catalogue = tmp_path / "c.po"
    catalogue.write_text(CATALOGUE, encoding="utf-8")
    script = f"from pavix.importers import import_po\nPATH = {str(catalogue)!r}\n{call}"
    assert loaded_after(script, ANNOTATIONS_ONLY) == []


def test_the_deferred_libraries_still_serve_what_needs_them(tmp_path):
    # The reader registry and the asynchronous import load what they use when first used.
    catalogue = tmp_path / "c.po"
    catalogue.write_text(CATALOGUE, encoding="utf-8")
    script = (
        "import asyncio, dataclasses\n"
        "from pavix.importers import import_po_async\n"
        "import pavix.parsers\n"
        "async def units():\n"
        f"    return [unit_id async for unit_id, _ in import_po_async({str(catalogue)!r})]\n"
        "assert asyncio.run(units()) == ['Hello %s']\n"
        "assert 'po' in [f.name for f in dataclasses.fields(pavix.parsers.extractors)]\n"
    )
    assert set(loaded_after(script)) >= {"asyncio", "dataclasses", "lxml", "pavix.parsers"}


def test_the_pipeline_publishes_exactly_what_its_modules_list():
    import importlib.util
    import pkgutil

    import pavix._formats as formats
    import pavix.importers as pipeline

    # The pipeline's own modules, the reading machinery every format shares, the import glue
    # of every format package that has its own, the XML root check and the helpers of several
    # target languages.
    homes = [f"pavix.importers.{module.name}" for module in pkgutil.iter_modules(pipeline.__path__)]
    homes += ["pavix._reading.options", "pavix._reading.assembly"]
    homes += [
        f"pavix._formats.{package.name}.importing"
        for package in pkgutil.iter_modules(formats.__path__)
        if importlib.util.find_spec(f"pavix._formats.{package.name}.importing") is not None
    ]
    homes += ["pavix._formats._shared.xml_root", "pavix._formats._shared.targets"]
    listed = {}
    for home in homes:
        loaded = importlib.import_module(home)
        listed.update((name, loaded) for name in getattr(loaded, "__all__", ()))
    assert pipeline.__getattr__.lazy_names == set(listed)
    assert all(getattr(pipeline, name) is getattr(home, name) for name, home in listed.items())


def test_reading_one_format_loads_only_that_format_of_the_pipeline(tmp_path):
    catalogue = tmp_path / "c.po"
    catalogue.write_text(CATALOGUE, encoding="utf-8")
    others = [
        *(
            f"pavix._formats.{name}.importing"
            for name in ("tmx", "csv", "xlsx", "html", "idml", "json_i18n", "docx", "pptx")
        ),
        "pavix._formats._shared.reading",
        "pavix.importers._dispatch",
    ]
    script = f"from pavix.importers import import_po\nimport_po({str(catalogue)!r})"
    assert loaded_after(script, others) == []
