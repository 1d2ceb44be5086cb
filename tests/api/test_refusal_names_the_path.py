"""Every public path of the PO reader and of the PO writer, found in the public surface snapshot
rather than listed here, refuses an argument of the wrong type naming the path the caller used:
``parse.po()``, ``stream.async_.po()``, ``importers.import_po()``, ``exporters.write.po()``,
``document.export.po()``. One function serves several paths; a refusal naming another of them
(or the function's own name) sends the caller to a call they did not make."""

import asyncio
import importlib
import inspect
import json
from pathlib import Path

import pytest

from pavix._formats.po import importing, writer
from pavix.data.structure import BaseStructure

_SNAPSHOT = Path(__file__).with_name("public_surface.json")
# The functions of the two operations, in each of their forms.
_READING = {importing.import_po, importing.stream_po, importing.import_po_async}
_WRITING = {writer.export_po, writer.export_po_async}
# The classes a document's ``export`` and ``regen`` are: the caller reaches their methods only
# through a document, by these paths.
_REACHED_AS = {"ExportProxy": "document.export", "RegenProxy": "document.regen"}


def _document():
    return BaseStructure("en", "de", {})


def _public_paths():
    """(path, object, operation) of each public name, in a module or a class of one, that is
    a form of reading or writing PO."""
    snapshot = json.loads(_SNAPSHOT.read_text(encoding="utf-8"))
    for module_name, module_entry in snapshot.items():
        names = module_entry.get("names", {}) if isinstance(module_entry, dict) else {}
        for name, entry in names.items():
            members = entry.get("members")
            if members is None and "signature" not in entry:
                continue  # a value, a submodule
            owner = importlib.import_module(module_name)
            owner_path = module_name.removeprefix("pavix.")
            if members is None:
                found = [(f"{owner_path}.{name}", getattr(owner, name))]
            else:
                cls = getattr(owner, name)
                reached = _REACHED_AS.get(name, f"{owner_path}.{name}")
                found = [(f"{reached}.{member}", getattr(cls, member)) for member in members]
            for path, value in found:
                operation = _operation(value)
                if operation is not None:
                    yield path, value, operation


def _operation(value):
    """ "read" or "write" where ``value`` is, or wraps, a form of one of the operations."""
    for _depth in range(8):  # a public name, a method, a coroutine function's mark
        if value in _READING:
            return "read"
        if value in _WRITING:
            return "write"
        value = getattr(value, "__wrapped__", None)
    return None


_CASES = sorted(_public_paths(), key=lambda case: case[0])


def test_the_table_holds_every_road_a_user_takes():
    paths = {path for path, _value, _operation in _CASES}
    # The paths a user reads about, each of which must be among those found.
    assert {
        "parse.po",
        "parse.async_.po",
        "stream.po",
        "stream.async_.po",
        "importers.import_po",
        "importers.stream_po",
        "importers.import_po_async",
        "parse.write.po",
        "parse.write.async_.po",
        "write.po",
        "export.po",
        "export.async_.po",
        "exporters.export_po",
        "exporters.export_po_async",
        "exporters.write.po",
        "exporters.async_.po",
        "document.export.po",
    } <= paths
    assert len(paths) == len(_CASES)


def _refusal(value, operation, path):
    """The refusal of a call of ``value`` whose path argument is an int, as raised."""
    with pytest.raises(TypeError) as refused:
        if path.startswith("document."):  # read from a document, as the caller does
            _document_name, namespace, method = path.split(".")
            result = getattr(getattr(_document(), namespace), method)(3)
        elif operation == "read":
            result = value(3)
        else:
            result = value(_document(), 3)
        if inspect.isawaitable(result):  # never reached: the call itself checks
            asyncio.run(result)
    return str(refused.value)


@pytest.mark.parametrize(
    ("path", "value", "operation"),
    [pytest.param(*case, id=case[0]) for case in _CASES],
)
def test_a_wrong_type_is_refused_naming_the_path_called(path, value, operation):
    message = _refusal(value, operation, path)
    assert message.startswith(f"{path}(): argument 'filepath': "), message
    assert message.endswith("; got int"), message
