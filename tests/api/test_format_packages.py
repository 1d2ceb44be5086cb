"""Every earlier module path of the format packages' code still serves the same objects.

The readers, writers and regeneration glue live in ``pavix._formats.<format>`` (and the shared
reading modules in ``pavix._reading``); their earlier paths only re-export. A public path
stays the home its classes and functions are named, printed and pickled under.
"""

import importlib
import inspect
import pickle

import pytest

# (earlier path, where the code lives now)
MOVED = [
    ("pavix._reading.tmx_modes", "pavix._formats.tmx.modes"),
    ("pavix.exporters._po_catalogue", "pavix._formats.po.catalogue"),
    ("pavix.exporters._regen_csv", "pavix._formats.csv.regen"),
    ("pavix.exporters._regen_po", "pavix._formats.po.regen"),
    ("pavix.exporters._regen_tmx", "pavix._formats.tmx.regen"),
    ("pavix.exporters._regen_xliff", "pavix._formats.xliff.regen"),
    ("pavix.exporters._regen_xlsx", "pavix._formats.xlsx.regen"),
    ("pavix.exporters._xml_regen", "pavix._formats._shared.xml_regen"),
    ("pavix.exporters.csv", "pavix._formats.csv.writer"),
    ("pavix.exporters.docx", "pavix._formats.docx.writer"),
    ("pavix.exporters.html", "pavix._formats.html.writer"),
    ("pavix.exporters.idml", "pavix._formats.idml.writer"),
    ("pavix.exporters.json_i18n", "pavix._formats.json_i18n.writer"),
    ("pavix.exporters.json_i18n_regen", "pavix._formats.json_i18n.regen"),
    ("pavix.exporters.pavix", "pavix._formats.pavix.writer"),
    ("pavix.exporters.po", "pavix._formats.po.writer"),
    ("pavix.exporters.pptx", "pavix._formats.pptx.writer"),
    ("pavix.exporters.tmx", "pavix._formats.tmx.writer"),
    ("pavix.exporters.xliff", "pavix._formats.xliff.writer"),
    ("pavix.exporters.xlsx", "pavix._formats.xlsx.writer"),
    ("pavix.importers._documents", "pavix._formats.pavix.importing"),
    ("pavix.importers._po", "pavix._formats.po.importing"),
    ("pavix.importers._tmx", "pavix._formats.tmx.importing"),
    ("pavix.importers._xliff", "pavix._formats.xliff.importing"),
    ("pavix.importers._xml_root", "pavix._formats._shared.xml_root"),
    ("pavix.office.backend", "pavix._formats._shared.office.backend"),
    ("pavix.office.errors", "pavix._formats._shared.office.errors"),
    ("pavix.office.models", "pavix._formats._shared.office.models"),
    ("pavix.office.native", "pavix._formats._shared.office.native"),
    ("pavix.office.options", "pavix._formats._shared.office.options"),
    ("pavix.office.process", "pavix._formats._shared.office.process"),
    ("pavix.office.protocol", "pavix._formats._shared.office.protocol"),
    ("pavix.office.protocols", "pavix._formats._shared.office.protocols"),
    ("pavix.office.rewrite", "pavix._formats._shared.office.rewrite"),
    ("pavix.office.runtime", "pavix._formats._shared.office.runtime"),
    ("pavix.tabular", "pavix._formats._shared.tabular"),
    ("pavix.parsers._extractor", "pavix._reading.extractor"),
    ("pavix.parsers._sheet", "pavix._formats._shared.sheet"),
    ("pavix.parsers.async_bridge", "pavix._reading.async_bridge"),
    ("pavix.parsers.csv.extraction", "pavix._formats.csv.reader"),
    ("pavix.parsers.html.extraction", "pavix._formats.html.reader"),
    ("pavix.parsers.idml.extraction", "pavix._formats.idml.reader"),
    ("pavix.parsers.interchange", "pavix._reading.native_gateway"),
    ("pavix.parsers.json_i18n.extraction", "pavix._formats.json_i18n.reader"),
    ("pavix.parsers.json_i18n.streaming", "pavix._formats.json_i18n.streaming"),
    ("pavix.parsers.pavix.extraction", "pavix._formats.pavix.reader"),
    ("pavix.parsers.po.extraction", "pavix._formats.po.reader"),
    ("pavix.parsers.po.stream", "pavix._formats.po.stream"),
    ("pavix.parsers.projection", "pavix._reading.projection"),
    ("pavix.parsers.tmx._markup", "pavix._formats.tmx.markup"),
    ("pavix.parsers.tmx.base", "pavix._formats.tmx.base"),
    ("pavix.parsers.tmx.extraction", "pavix._formats.tmx.reader"),
    ("pavix.parsers.tmx.header", "pavix._formats.tmx.header"),
    ("pavix.parsers.tmx.helpers", "pavix._formats.tmx.helpers"),
    ("pavix.parsers.tmx.models", "pavix._formats.tmx.models"),
    ("pavix.parsers.tmx.parallel", "pavix._formats.tmx.parallel"),
    ("pavix.parsers.tmx.props", "pavix._formats.tmx.props"),
    ("pavix.parsers.tmx.tags", "pavix._formats.tmx.tags"),
    ("pavix.parsers.tmx.xml_utils", "pavix._formats.tmx.xml_utils"),
    ("pavix.parsers.xliff.extraction", "pavix._formats.xliff.reader"),
    ("pavix.parsers.xliff.tags", "pavix._formats.xliff.tags"),
    ("pavix.parsers.xlsx.extraction", "pavix._formats.xlsx.reader"),
]


def _public(path):
    return not any(part.startswith("_") for part in path.split(".")[1:])


def _served(old, new):
    earlier, home = importlib.import_module(old), importlib.import_module(new)
    # A private module publishes nothing: what it serves is what its earlier path re-exports.
    names = getattr(home, "__all__", None) or [
        name for name in vars(earlier) if not name.startswith("__")
    ]
    return earlier, home, names


@pytest.mark.parametrize(("old", "new"), MOVED)
def test_an_earlier_path_serves_the_objects_of_the_module_that_holds_them(old, new):
    earlier, home, names = _served(old, new)
    assert earlier is not home
    assert getattr(earlier, "__all__", None) == getattr(home, "__all__", None)
    assert names
    for name in names:
        assert getattr(earlier, name) is getattr(home, name), name


@pytest.mark.parametrize(
    ("old", "new"),
    [row for row in MOVED if _public(row[0]) and row[1].startswith("pavix._formats.")],
)
def test_a_public_path_stays_the_home_of_its_classes_and_functions(old, new):
    earlier, home, names = _served(old, new)
    written_here = [
        name
        for name in names
        if (inspect.isclass(getattr(home, name)) or inspect.isfunction(getattr(home, name)))
        and inspect.getmodule(getattr(home, name)) in (earlier, home)
    ]
    for name in written_here:
        value = getattr(home, name)
        assert value.__module__ == old, name
        assert pickle.loads(pickle.dumps(value)) is value
