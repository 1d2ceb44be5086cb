"""The public functions made from the operation rows agree with what they call: a forwarder
takes the parameters of its importer, a write function those of its exporter, and the
awaitable twin those of the blocking form."""

import importlib
import importlib.util
import inspect
import pickle
import zipfile
from pathlib import Path
from typing import Any

import pytest

import pavix.parse
import pavix.parse.async_
import pavix.parse.write
import pavix.parse.write.async_
import pavix.parse.write.regen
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


SHEET = (
    "header_style: 'str' = 'generic', write_header: 'bool' = True, source_column_name: 'str' = '', "
    "target_column_name: 'str' = '', include_id: 'bool' = True, include_status: 'bool' = True, "
    "include_comment: 'bool' = True, include_target: 'bool' = True, column_order: 'tuple' = (), "
)
RESOLVE = "resolve_placeholders: 'bool' = True"
DOCUMENT = "document: 'Structure', filepath: 'Any'"
OS_PATH = "'str | os.PathLike[str]'"
# The exporters as they were written by hand: the parameters of the blocking form (its twin,
# where there is one, takes the same and returns 'Any'), the public path that is their home,
# and the first line of what the blocking form says.
EXPORTERS = [
    ("export_csv", f"{DOCUMENT}, *, {SHEET}{RESOLVE}", "csv", "Writes the document as one CSV"),
    ("export_xlsx", f"{DOCUMENT}, *, {SHEET}{RESOLVE}", "xlsx", "Writes the document as an XLSX"),
    ("export_tmx", f"{DOCUMENT}, *, {RESOLVE}", "tmx", "Writes the document as TMX 1.4."),
    (
        "export_xliff",
        f"{DOCUMENT}, *, group_by_resource: 'bool' = False, {RESOLVE}",
        "xliff",
        "Writes the document as XLIFF 1.2.",
    ),
    (
        "export_xliff_targets",
        "documents: 'dict[str, BaseStructure]', filepath: 'Any', *, "
        f"group_by_resource: 'bool' = False, {RESOLVE}",
        "xliff",
        "Writes one document per target locale into one XLIFF 1.2 file.",
    ),
    (
        "export_html",
        f"document: 'Structure', filepath: {OS_PATH}, "
        f"source_html: 'str | os.PathLike[str] | None' = None, *, {RESOLVE}",
        "html",
        "Writes the document as HTML: the source page translated, or a minimal page.",
    ),
    (
        "export_idml",
        f"document: 'Structure', filepath: {OS_PATH}, source_idml: {OS_PATH}, *, {RESOLVE}",
        "idml",
        "Writes the translated copy of the package at ``source_idml`` (one per locale when the",
    ),
    ("export_po", f"{DOCUMENT}, *, {RESOLVE}", "po", "Writes the document as a gettext catalogue"),
    (
        "export_json_i18n",
        f"{DOCUMENT}, nested: 'bool' = True, *, {RESOLVE}",
        "json_i18n",
        "Writes the document as JSON i18n: nested along the keys' dotted paths, or flat.",
    ),
    ("export_pavix", f"{DOCUMENT}, *, {RESOLVE}", "pavix", "Writes the document as an interchange"),
    (
        "export_tmx_from_json",
        f"source_json: 'Any', target_tmx: 'Any', *, {RESOLVE}",
        "tmx",
        "Writes a JSON document dump as TMX, reading its units lazily.",
    ),
    (
        "export_xliff_from_json",
        f"source_json: 'Any', target_xliff: 'Any', *, {RESOLVE}",
        "xliff",
        "Writes a JSON document dump as XLIFF 1.2, reading its units lazily.",
    ),
]
WITHOUT_TWIN = {"export_tmx_from_json"}


@pytest.mark.parametrize(("name", "parameters", "home", "doc"), EXPORTERS)
def test_an_exporter_made_from_its_row_is_the_one_written_by_hand(name, parameters, home, doc):
    blocking = getattr(exporters, name)
    assert str(inspect.signature(blocking)) == f"({parameters}) -> 'None'"
    assert blocking.__doc__.startswith(doc)
    assert (blocking.__module__, blocking.__qualname__) == (f"pavix.exporters.{home}", name)
    assert pickle.loads(pickle.dumps(blocking)) is blocking
    assert not inspect.iscoroutinefunction(blocking)
    twin = getattr(exporters, name + "_async", None)
    if name in WITHOUT_TWIN:
        assert twin is None
        return
    assert str(inspect.signature(twin)) == f"({parameters}) -> 'Any'"
    assert twin.__doc__.startswith(f"``{name}`` on a ")
    assert (twin.__module__, twin.__qualname__) == (f"pavix.exporters.{home}", name + "_async")
    assert inspect.iscoroutinefunction(twin)


def _members():
    found = []
    for namespace in (exporters.write, exporters.async_, exporters.from_json):
        for member in sorted(vars(namespace)):
            if not member.startswith("_"):
                found.append(pytest.param(namespace, member, id=f"{namespace.__name__}.{member}"))
    return found


def _exporter_of(namespace, member):
    stem = member.removesuffix("_async")
    if namespace is exporters.from_json:
        name = f"export_{stem}_from_json"
    else:
        name = "export_json_i18n" if stem == "json" else f"export_{stem}"
    awaitable = namespace is exporters.async_ or member.endswith("_async")
    return getattr(exporters, name + ("_async" if awaitable else "")), awaitable


@pytest.mark.parametrize(("namespace", "member"), _members())
def test_a_namespace_member_takes_the_parameters_of_its_exporter(namespace, member):
    function = getattr(namespace, member)
    exporter, awaitable = _exporter_of(namespace, member)
    assert _shape(function) == _shape(exporter)
    assert inspect.iscoroutinefunction(function) is awaitable
    assert function.__qualname__ == f"{namespace.__name__}.{member}"
    assert function.__module__ == "pavix.exporters" and function.__doc__ is None
    returns = Any if awaitable or member in ("docx", "pptx") else None
    assert inspect.signature(function).return_annotation is returns


def test_every_writer_row_has_its_namespace_members():
    def members(namespace):
        return sorted(member for member in vars(namespace) if not member.startswith("_"))

    assert members(exporters.from_json) == ["tmx", "xliff", "xliff_async"]
    expected = sorted([*pavix.parse.write.async_.__all__, "xliff_targets"])
    assert members(exporters.write) == members(exporters.async_) == expected


# The regeneration entries as they were written by hand before they were made from rows:
# each format's keyword-only parameters (source text of their signature) and return annotation.
# Every entry takes (document: 'Structure', original_filepath: 'Any', output_path: 'Any') first.
_SHEET = (
    "target_locale: 'str | None' = None, source_locale: 'str' = '', header_mode: 'str' = 'auto',"
    " include_header_as_data: 'bool' = False, source_column: 'str' = 'auto',"
    " target_column: 'str' = 'auto', target_columns: 'Any' = None, id_column: 'str' = 'auto',"
    " status_column: 'str' = 'auto', comment_column: 'str' = 'auto', {sheet}"
    "preserve_extra_columns: 'bool' = True, strict_language_headers: 'bool' = True,"
    " resolve_placeholders: 'bool' = True"
)
_LOCALE = "target_locale: 'str | None' = None, resolve_placeholders: 'bool' = True"
REGENERATION_ENTRIES = [
    ("po", _LOCALE, "None"),
    ("xliff", _LOCALE, "None"),
    ("tmx", _LOCALE, "None"),
    ("csv", _SHEET.format(sheet=""), "None"),
    ("xlsx", _SHEET.format(sheet="sheet_name: 'str' = '', sheet_index: 'int' = 0, "), "None"),
    (
        "json_i18n",
        "target_locale: 'str | None' = None, indent: 'int' = 2,"
        " resolve_placeholders: 'bool' = True",
        "None",
    ),
    ("html", "resolve_placeholders: 'bool' = True", "None"),
    ("idml", "resolve_placeholders: 'bool' = True", "None"),
    ("docx", _LOCALE, "Any"),
    (
        "pptx",
        "target_locale: 'str | None' = None, options: 'Any' = None,"
        " resolve_placeholders: 'bool' = True",
        "Any",
    ),
]
_LEADING = "document: 'Structure', original_filepath: 'Any', output_path: 'Any', *, "


@pytest.mark.parametrize(("fmt", "keywords", "returns"), REGENERATION_ENTRIES)
def test_regeneration_entries_keep_their_written_signatures(fmt, keywords, returns):
    from pavix.exporters import regen

    expected = f"({_LEADING}{keywords}) -> '{returns}'"
    for name, awaitable in ((f"regen_{fmt}", False), (f"regen_{fmt}_async", True)):
        entry = getattr(regen, name)
        assert str(inspect.signature(entry)) == expected, name
        assert (entry.__module__, entry.__qualname__, entry.__doc__) == (regen.__name__, name, None)
        assert inspect.iscoroutinefunction(entry) is awaitable
        assert getattr(exporters, name) is entry


def test_the_json_i18n_rewrite_keeps_its_written_signature():
    from pavix.exporters import json_i18n_regen

    expected = f"({_LEADING}target_locale: 'str | None' = None, indent: 'int' = 2) -> 'None'"
    for name in json_i18n_regen.__all__:
        function = getattr(json_i18n_regen, name)
        assert str(inspect.signature(function)) == expected, name
        assert (function.__module__, function.__name__) == (json_i18n_regen.__name__, name)
        assert inspect.iscoroutinefunction(function) is name.endswith("_async")


_REGENERATION_FORWARDERS = [
    (fmt, "json_i18n" if fmt == "json" else fmt, awaitable)
    for fmt in (*(row[0] for row in REGENERATION_ENTRIES), "json")
    for awaitable in (False, True)
]


@pytest.mark.parametrize(("fmt", "target", "awaitable"), _REGENERATION_FORWARDERS)
def test_a_regeneration_forwarder_takes_the_parameters_of_its_entry(fmt, target, awaitable):
    import os
    import typing

    import pavix.parse.write.regen as forwarders
    from pavix.exporters import regen

    tail = "_async" if awaitable else ""
    forwarder = getattr(forwarders, fmt + tail)
    entry = getattr(regen, f"regen_{target}{tail}")
    assert _shape(forwarder) == _shape(entry)
    path = str | os.PathLike[str]
    office = target in ("docx", "pptx")
    returns = typing.Any if awaitable or office else None
    entry_hints = {**typing.get_type_hints(entry), "original_filepath": path}
    entry_hints.update(output_path=path, **{"return": type(None) if returns is None else returns})
    assert typing.get_type_hints(forwarder) == entry_hints
    assert inspect.iscoroutinefunction(forwarder) is awaitable
    doc = "A second name of ``json_i18n``." if (fmt, awaitable) == ("json", False) else None
    assert (forwarder.__module__, forwarder.__name__, forwarder.__doc__) == (
        forwarders.__name__,
        fmt + tail,
        doc,
    )


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
@pytest.mark.parametrize("awaitable", [False, True])
def test_a_tabular_entry_names_a_wrong_document_before_a_wrong_option(fmt, awaitable, tmp_path):
    import asyncio

    from pavix.exporters import regen

    entry = getattr(regen, f"regen_{fmt}" + ("_async" if awaitable else ""))
    with pytest.raises(TypeError, match="StreamingStructure] object expected; got dict"):
        result = entry({}, tmp_path / "in", tmp_path / "out", header_mode=1)
        if awaitable:
            asyncio.run(result)
    assert not (tmp_path / "out").exists()


# The document's own write and regeneration methods as they were written by hand before they
# were made from the rows: the text of each signature after ``self``.
_PATH = "str | os.PathLike[str]"
_SHEET_WRITE = (
    "header_style: str = 'generic', write_header: bool = True, source_column_name: str = '',"
    " target_column_name: str = '', include_id: bool = True, include_status: bool = True,"
    " include_comment: bool = True, include_target: bool = True,"
    " column_order: tuple[str, ...] = (), resolve_placeholders: bool = True"
)
_OFFICE_WRITE = (
    "filepath: {path}, {source}: {path} | None = None, *, target_locale: str | None = None,"
    " options=None, resolve_placeholders: bool = True"
)
_PLACED = "resolve_placeholders: bool = True"
EXPORT_METHODS = [
    ("csv", f"filepath: {_PATH}, *, {_SHEET_WRITE}", "None"),
    ("xlsx", f"filepath: {_PATH}, *, {_SHEET_WRITE}", "None"),
    ("docx", _OFFICE_WRITE.format(path=_PATH, source="source_docx"), None),
    ("pptx", _OFFICE_WRITE.format(path=_PATH, source="source_pptx"), None),
    ("html", f"filepath: {_PATH}, source_html: {_PATH} | None = None, *, {_PLACED}", "None"),
    ("idml", f"filepath: {_PATH}, source_idml: {_PATH}, *, {_PLACED}", "None"),
    ("json", f"filepath: {_PATH}, nested: bool = True, *, {_PLACED}", "None"),
    ("json_i18n", f"filepath: {_PATH}, nested: bool = True, *, {_PLACED}", "None"),
    ("pavix", f"filepath: {_PATH}, *, {_PLACED}", "None"),
    ("po", f"filepath: {_PATH}, *, {_PLACED}", "None"),
    ("tmx", f"filepath: {_PATH}, *, {_PLACED}", "None"),
    ("xliff", f"filepath: {_PATH}, *, group_by_resource: bool = False, {_PLACED}", "None"),
]
_SHEET_REGEN = (
    "target_locale: str | None = None, source_locale: str = '', header_mode: str = 'auto',"
    " include_header_as_data: bool = False, source_column: str = 'auto',"
    " target_column: str = 'auto', target_columns: dict | None = None, id_column: str = 'auto',"
    " status_column: str = 'auto', comment_column: str = 'auto', {sheet}"
    "preserve_extra_columns: bool = True, strict_language_headers: bool = True,"
    f" {_PLACED}"
)
_LOCALE_REGEN = f"target_locale: str | None = None, {_PLACED}"
_INDENT_REGEN = f"target_locale: str | None = None, indent: int = 2, {_PLACED}"
REGEN_METHODS = [
    ("csv", _SHEET_REGEN.format(sheet=""), "None"),
    ("xlsx", _SHEET_REGEN.format(sheet="sheet_name: str = '', sheet_index: int = 0, "), "None"),
    ("xliff", _LOCALE_REGEN, "None"),
    ("tmx", _LOCALE_REGEN, "None"),
    ("po", _LOCALE_REGEN, "None"),
    ("json", _INDENT_REGEN, "None"),
    ("json_i18n", _INDENT_REGEN, "None"),
    ("html", _PLACED, "None"),
    ("idml", _PLACED, "None"),
    ("docx", _LOCALE_REGEN, None),
    ("pptx", f"target_locale: str | None = None, options=None, {_PLACED}", None),
]
_PROXY_METHODS = [
    pytest.param("ExportProxy", name, keywords, returns, id=f"export.{name}")
    for name, keywords, returns in EXPORT_METHODS
] + [
    pytest.param(
        "RegenProxy",
        name,
        f"original_filepath: {_PATH}, output_path: {_PATH}, *, {keywords}",
        returns,
        id=f"regen.{name}",
    )
    for name, keywords, returns in REGEN_METHODS
]


@pytest.mark.parametrize(("proxy", "name", "parameters", "returns"), _PROXY_METHODS)
def test_a_document_method_made_from_its_row_is_the_one_written_by_hand(
    proxy, name, parameters, returns
):
    from pavix.data import structure

    cls = getattr(structure, proxy)
    method = getattr(cls, name)
    tail = "" if returns is None else f" -> {returns}"
    assert str(inspect.signature(method)) == f"(self, {parameters}){tail}"
    assert (method.__module__, method.__qualname__) == (
        "pavix.data._dispatchers",
        f"{proxy}.{name}",
    )
    assert method.__doc__ is None
    assert not inspect.iscoroutinefunction(method)


def test_the_document_methods_are_the_writer_and_regeneration_rows():
    from pavix.data.structure import ExportProxy, RegenProxy

    def methods(cls):
        return sorted(name for name, value in vars(cls).items() if not name.startswith("_"))

    assert methods(ExportProxy) == sorted(pavix.parse.write.async_.__all__)
    regen = pavix.parse.write.regen.__all__
    assert methods(RegenProxy) == sorted(name for name in regen if not name.endswith("_async"))


def _idml_packages():
    """The IDML package builder of the IDML reader's tests."""
    path = Path(__file__).resolve().parents[1] / "parsers" / "idml" / "idml_packages.py"
    spec = importlib.util.spec_from_file_location("_idml_packages", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


_PEERS = {
    "docx": "peers/docx/python-docx/tests__test_files__blk-inner-content.docx",
    "pptx": "peers/pptx/python-pptx/features__steps__test_files__txt-text.pptx",
}
_CATALOGUE = "po/glib20.fr.po"


def _original(corpus, folder, fmt):
    """A file of ``fmt``: the glib catalogue, a file the writers made of it, a peer's Office
    package, or a small IDML package."""
    if fmt in _PEERS:
        return corpus / _PEERS[fmt]
    if fmt == "po":
        return corpus / _CATALOGUE
    original = folder / f"original.{fmt}"
    if fmt == "idml":
        packages = _idml_packages()
        body = packages.paragraph(packages.run(packages.text("Open %s files")))
        packages.write_package(original, {"Stories/Story_u1.xml": packages.story(body)})
        return original
    catalogue = pavix.parse.po(str(corpus / _CATALOGUE), "en", "fr", progress=False)
    getattr(pavix.parse.write, "json_i18n" if fmt == "json" else fmt)(catalogue, original)
    return original


def _read(path, fmt):
    """The document its reader makes of ``path``."""
    if fmt in ("tmx", "xliff"):
        return getattr(pavix.parse, fmt)(str(path))
    if fmt == "po":
        return pavix.parse.po(str(path), "en", "fr", progress=False)
    return getattr(pavix.parse, "json_i18n" if fmt == "json" else fmt)(str(path), "en", "fr")


def _written(path):
    """What a reader finds in an output: the cells of a workbook (read by openpyxl: the
    package holds the time it was written), the members of any other ZIP package (whose
    entry times differ between two writes), the XML tree of TMX and XLIFF (canonical,
    without the blank text between elements and the name of the file written), the bytes
    otherwise."""
    if path.suffix == ".xlsx":
        openpyxl = pytest.importorskip("openpyxl")
        workbook = openpyxl.load_workbook(path)
        return {sheet.title: list(sheet.iter_rows(values_only=True)) for sheet in workbook}
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as package:
            return {name: package.read(name) for name in sorted(package.namelist())}
    if path.suffix in (".tmx", ".xliff"):
        etree = pytest.importorskip("lxml.etree")
        tree = etree.parse(str(path))
        for file in tree.iter("{*}file"):
            file.attrib.pop("original", None)
        _drop_layout(tree.getroot())
        return etree.tostring(tree, method="c14n2")
    return path.read_bytes()


# Where text is content: blank text there is kept.
_TEXT_ELEMENTS = frozenset({"source", "target", "seg", "note", "prop", "context"})


def _drop_layout(element):
    """Removes the blank text between the elements of an interchange file outside its texts:
    the indentation one writer adds and another does not."""
    if element.tag.rpartition("}")[2] in _TEXT_ELEMENTS:
        return
    if len(element) and not (element.text or "").strip():
        element.text = None
    for child in element:
        if not (child.tail or "").strip():
            child.tail = None
        _drop_layout(child)


def _outputs(folder, fmt):
    """Two outputs of the same name in two folders, one for each road."""
    paths = []
    for road in ("method", "function"):
        (folder / road).mkdir()
        paths.append(folder / road / f"out.{fmt}")
    return paths


# (format, what the document is read from, the source the method takes, its options)
EXPORT_ROADS = [
    ("po", "po", False, {}),
    ("po", "po", False, {"resolve_placeholders": False}),
    ("csv", "po", False, {"include_id": False, "include_comment": False}),
    ("xlsx", "po", False, {"column_order": ("target", "source"), "header_style": "locale"}),
    ("tmx", "po", False, {}),
    ("tmx", "po", False, {"resolve_placeholders": False}),
    ("tmx", "csv", False, {}),
    ("xliff", "po", False, {}),
    ("xliff", "po", False, {"group_by_resource": True}),
    ("xliff", "csv", False, {}),
    ("json", "po", False, {"nested": False}),
    ("json_i18n", "po", False, {}),
    ("pavix", "po", False, {}),
    ("html", "po", False, {}),
    ("idml", "idml", True, {}),
    ("docx", "docx", True, {"target_locale": "fr"}),
    ("pptx", "pptx", True, {}),
]


@pytest.mark.parametrize(("fmt", "read_from", "with_source", "options"), EXPORT_ROADS)
def test_a_document_writes_what_the_write_function_writes(
    corpus, tmp_path, fmt, read_from, with_source, options
):
    original = _original(corpus, tmp_path, read_from)
    document = _read(original, read_from)
    sources = (str(original),) if with_source else ()
    by_method, by_function = _outputs(tmp_path, fmt)
    answer = getattr(document.export, fmt)(str(by_method), *sources, **options)
    expected = getattr(pavix.parse.write, fmt)(document, by_function, *sources, **options)
    assert _written(by_method) == _written(by_function)
    if fmt in _PEERS:
        assert answer.warnings == expected.warnings
    else:
        assert answer is expected is None


@pytest.mark.parametrize("fmt", ["tmx", "xliff"])
def test_a_catalogue_written_as_interchange_gets_its_placeholders_back(corpus, tmp_path, fmt):
    polib = pytest.importorskip("polib")
    etree = pytest.importorskip("lxml.etree")
    output = tmp_path / f"out.{fmt}"
    document = _read(corpus / _CATALOGUE, "po")
    getattr(document.export, fmt)(str(output))
    element = "seg" if fmt == "tmx" else "{*}target"
    written = {"".join(node.itertext()) for node in etree.parse(str(output)).iter(element)}
    translated = [
        entry.msgstr
        for entry in polib.pofile(str(corpus / _CATALOGUE))
        if entry.translated() and not entry.msgid_plural and "%" in entry.msgstr
    ]
    assert translated and [text for text in translated if text not in written] == []


# (format, options): the document is read from the original it regenerates.
REGEN_ROADS = [
    ("po", {"target_locale": "fr"}),
    ("xliff", {}),
    ("tmx", {"resolve_placeholders": False}),
    ("csv", {"source_locale": "en", "preserve_extra_columns": False}),
    ("xlsx", {"target_locale": "fr", "preserve_extra_columns": False}),
    ("json", {"indent": 4}),
    ("json_i18n", {}),
    ("html", {}),
    ("idml", {}),
    ("docx", {}),
    ("pptx", {"target_locale": "fr"}),
]


@pytest.mark.parametrize(("fmt", "options"), REGEN_ROADS)
def test_a_document_regenerates_what_the_regeneration_function_writes(
    corpus, tmp_path, fmt, options
):
    original = _original(corpus, tmp_path, fmt)
    document = _read(original, fmt)
    by_method, by_function = _outputs(tmp_path, fmt)
    answer = getattr(document.regen, fmt)(str(original), str(by_method), **options)
    expected = getattr(pavix.parse.write.regen, fmt)(document, original, by_function, **options)
    assert _written(by_method) == _written(by_function)
    if fmt in _PEERS:
        assert answer.warnings == expected.warnings
    else:
        assert answer is expected is None


@pytest.mark.parametrize(
    ("name", "doc"),
    [
        ("iter_rendered", "A lazy sequence of the markup pieces of ``segment`` in ``syntax``, one"),
        ("render_segment", "The markup of ``segment`` in ``syntax``, in one piece."),
    ],
)
def test_a_rendering_made_from_the_projection_row_is_the_one_written_by_hand(name, doc):
    from pavix.types import content

    function = getattr(content, name)
    default = "<UnsupportedTagPolicy.ERROR: 'error'>"
    assert str(inspect.signature(function)) == (
        f"(segment, syntax, *, native_syntax, unsupported_tags={default})"
    )
    assert function.__doc__.startswith(doc)
    assert (function.__module__, function.__qualname__) == ("pavix.types.content", name)
