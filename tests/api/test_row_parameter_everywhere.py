"""A parameter added to one row, in a copy of the tree, reaches every function made from the
row once the generator has run there, and nothing else: each family refuses a value of the
wrong type naming the function and the argument, takes the row's default, and its stub
declares both; a read of a detected file hands the default on. The generator's check names
every module the edit put out of step before it runs. No reinstall happens: the copy is read
as source, with the compiled extensions of the installed package."""

import json
import subprocess
import sys

import pytest
from tree_copy import add_to_row, copy_tree

# What the copy's package is asked, in an interpreter reading the copy's src/: for each
# function, the message of a call with a value of the wrong type and the parameter's
# default; the defaults a read of a detected file hands on.
_PROBE = """
import asyncio, inspect, json, sys
sys.path.insert(0, sys.argv[1])
from source_tree import use_source_tree
use_source_tree()
import importlib
probes = json.loads(sys.argv[2])
found = {}
for dotted, call in probes["calls"]:
    module_name, _, name = dotted.rpartition(".")
    owner = importlib.import_module(module_name)
    *scope, name = name.split(":")
    for part in scope:
        owner = getattr(owner, part)
    function = getattr(owner, name)
    default = inspect.signature(function).parameters[probes["parameter"]].default
    try:
        made = eval(call, {"f": function, "self": owner})
        if inspect.iscoroutine(made):
            made.close()
        message = None
    except TypeError as error:
        message = str(error)
    found[dotted] = [message, repr(default)]
if probes["format"]:
    from pavix.importers._dispatch import _format_reading
    defaults = _format_reading(probes["format"].upper()).defaults
    found["reading_defaults"] = [
        repr(defaults[form].get(probes["parameter"], "missing"))
        for form in ("import", "stream", "async")
    ]
if probes["output"]:
    # The facade's output by suffix: what the writer's body is handed.
    import pavix, tempfile
    from pavix.data.structure import BaseStructure
    body = importlib.import_module(probes["output"]["body"])
    handed = {}
    body._export = lambda **arguments: handed.update(arguments)
    with tempfile.TemporaryDirectory() as folder:
        facade = pavix.Pavix(BaseStructure("en", "de", {}))
        facade.output(folder + "/out" + probes["output"]["suffix"])
    found["output"] = repr(handed.get(probes["parameter"], "missing"))
print(json.dumps(found))
"""

# (name, the row in pavix._operations (the call that makes it, the row's name, the group of
# parameters the new one ends) and the new parameter's source, the parameter, the format a
# detected file of which hands it on, the calls that pass a wrong value (dotted path: the
# function, "Class:method" for a method) with the name each message gives, the stubs (and
# their function) that declare it, and modules the generator's check must name as out of
# date)
_CASES = [
    (
        "po",
        ("_reading", "po", "leading", 'param("skip_obsolete", "bool", False, "BOOL")'),
        "skip_obsolete",
        "po",
        [
            ("pavix.importers.import_po", "importers.import_po"),
            ("pavix.importers.stream_po", "importers.stream_po"),
            ("pavix.importers.import_po_async", "importers.import_po_async"),
            ("pavix.parse.po", "parse.po"),
            ("pavix.parse.async_.po", "parse.async_.po"),
            ("pavix.stream.po", "stream.po"),
            ("pavix.stream.async_.po", "stream.async_.po"),
        ],
        # Declared where the forms are defined; the stubs of parse and stream import them.
        [("src/pavix/_formats/po/importing.pyi", ("import_po", "stream_po", "import_po_async"))],
        # Parse and stream only name the forms, so no edit of a row reaches them; a read of
        # a detected file hands on the defaults its record holds.
        ("pavix._formats.po.importing", "pavix.importers._dispatch"),
        None,
    ),
    (
        "docx",
        ("_reading", "docx", 2, 'param("keep_fields", "bool", False, "BOOL")'),
        "keep_fields",
        "docx",
        [
            ("pavix.importers.import_docx", "importers.import_docx"),
            ("pavix.importers.stream_docx", "importers.stream_docx"),
            ("pavix.office.import_docx", "office.import_docx"),
            ("pavix.office.stream_docx", "office.stream_docx"),
            ("pavix.office.import_docx_async", "office.import_docx_async"),
            ("pavix.parse.docx", "parse.docx"),
            ("pavix.stream.docx", "stream.docx"),
        ],
        [
            ("src/pavix/_formats/docx/importing.pyi", ("import_docx", "stream_docx")),
            ("src/pavix/_formats/_shared/office/backend.pyi", ("import_docx",)),
        ],
        (
            "pavix._formats.docx.importing",
            "pavix._formats._shared.office.backend",
            "pavix.importers._dispatch",
        ),
        None,
    ),
    (
        "memory",
        ("_memory", "unit", 2, 'param("strict", "bool", False, "BOOL")'),
        "strict",
        None,
        [
            ("pavix.db.operations.TranslationMemory:unit", "strict"),
            ("pavix.db.operations.TranslationMemory:unit_sync", "strict"),
        ],
        [("src/pavix/db/operations.pyi", ("unit", "unit_sync"))],
        ("pavix.db.operations",),
        None,
    ),
    (
        "memory match",
        ("_memory", "match", 2, 'param("strict", "bool", False, "BOOL")'),
        "strict",
        None,
        [
            ("pavix.db.operations.TranslationMemory:match", "strict"),
            ("pavix.db.operations.TranslationMemory:match_sync", "strict"),
        ],
        [("src/pavix/db/operations.pyi", ("match", "match_sync"))],
        ("pavix.db.operations",),
        None,
    ),
]


# The public names of one writer row's functions, and the name a refusal gives each: the
# public path the caller used.
_PO_WRITERS = [
    ("pavix.parse.write.po", "parse.write.po"),
    ("pavix.write.po", "write.po"),
    ("pavix.parse.write.async_.po", "parse.write.async_.po"),
    ("pavix.exporters.po.export_po", "exporters.po.export_po"),
    ("pavix.exporters.po.export_po_async", "exporters.po.export_po_async"),
    ("pavix.exporters.export_po", "exporters.export_po"),
    ("pavix.exporters.export_po_async", "exporters.export_po_async"),
    ("pavix.exporters.write:po", "exporters.write.po"),
    ("pavix.exporters.async_:po", "exporters.async_.po"),
    ("pavix.data._dispatchers.ExportProxy:po", "document.export.po"),
]
_CASES.append(
    (
        "writer",
        ("_writer", "po", 3, 'param("strict", "bool", False, "BOOL")'),
        "strict",
        None,
        _PO_WRITERS,
        # Declared where the functions are named, printed and pickled; the stubs of the
        # other public paths import them from there.
        [("src/pavix/_formats/po/writer.pyi", ("export_po", "export_po_async"))],
        # The functions are written once, in the format's writer module; the facade's
        # output by suffix calls the body with the row's defaults written out.
        ("pavix._formats.po.writer", "pavix._formats._shared.outputs"),
        # The module of the body the facade's output to this suffix hands the default to.
        {"body": "pavix._formats.po.writer", "suffix": ".po"},
    )
)
# A document a write function is handed, made in the probe.
_DOCUMENT = "__import__('pavix.data.structure').data.structure.BaseStructure('en', 'de', {})"


def _generate(tree):
    return subprocess.run(
        [sys.executable, str(tree / "scripts" / "generate_operations.py")],
        capture_output=True,
        text=True,
        cwd=tree,
    )


def _call(dotted, parameter):
    if dotted.endswith("ExportProxy:po"):  # a document's own export method
        return f"self({_DOCUMENT}).po('out.po', {parameter}=1)"
    if dotted in dict(_PO_WRITERS):  # a write function
        return f"f({_DOCUMENT}, 'out.po', {parameter}=1)"
    # A method is called on a handle that has no pools: the check comes first.
    if dotted.endswith(("match", "match_sync")):
        query = "source='s', source_locale='en', target_locale='de'"
        return f"f(self(None, True), {query}, {parameter}=1)"
    if ":" in dotted:
        return f"f(self(None, True), 'k', {parameter}=1)"
    return f"f('in.file', {parameter}=1)"


def _stub_signature(text, function):
    start = text.index(f"def {function}(")
    return text[start : text.index(") ->", start)]


@pytest.mark.parametrize(
    ("row", "parameter", "detected", "functions", "stubs", "stale_modules", "output"),
    [case[1:] for case in _CASES],
    ids=[case[0] for case in _CASES],
)
def test_a_parameter_added_to_a_row_reaches_every_function_made_from_it(
    tmp_path, row, parameter, detected, functions, stubs, stale_modules, output
):
    tree = copy_tree(tmp_path)
    add_to_row(tree / "src" / "pavix" / "_operations.py", *row)
    # The check names what the edit put out of step, before the generator has run.
    stale = subprocess.run(
        [sys.executable, str(tree / "scripts" / "generate_operations.py"), "--check"],
        capture_output=True,
        text=True,
        cwd=tree,
    )
    assert stale.returncode == 1, stale.stdout[-3000:] + stale.stderr[-3000:]
    named = {
        line.split()[3] for line in stale.stdout.splitlines() if line.startswith("out of date")
    }
    assert set(stale_modules) <= named, stale.stdout[-3000:]
    done = _generate(tree)
    assert done.returncode == 0, done.stdout[-3000:] + done.stderr[-3000:]
    again = subprocess.run(
        [sys.executable, str(tree / "scripts" / "generate_operations.py"), "--check"],
        capture_output=True,
        text=True,
        cwd=tree,
    )
    assert again.returncode == 0, again.stdout[-3000:] + again.stderr[-3000:]

    probes = {
        "parameter": parameter,
        "format": detected,
        "output": output,
        "calls": [(dotted, _call(dotted, parameter)) for dotted, _name in functions],
    }
    probed = subprocess.run(
        [sys.executable, "-c", _PROBE, str(tree / "scripts"), json.dumps(probes)],
        capture_output=True,
        text=True,
        cwd=tmp_path,
    )
    assert probed.returncode == 0, probed.stderr[-3000:]
    found = json.loads(probed.stdout)
    for dotted, named in functions:
        message, default = found[dotted]
        assert default == "False", dotted
        if ":" in dotted and "." not in named:  # the memory names the argument alone
            assert message == f"{named}: bool object expected; got int", dotted
        else:  # every other refusal names the call the caller made
            expected = f"{named}(): argument '{parameter}': bool object expected; got int"
            assert message == expected, dotted
    if detected:
        assert found["reading_defaults"] == ["False"] * 3
    if output:
        assert found["output"] == "False"
    for stub, names in stubs:
        text = (tree / stub).read_text(encoding="utf-8")
        for name in names:
            assert f"{parameter}: bool = False" in _stub_signature(text, name), (stub, name)
