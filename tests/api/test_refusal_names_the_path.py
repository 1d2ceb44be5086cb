"""Every public path of the PO reader and of the PO writer, found in the public surface snapshot
rather than listed here, refuses an argument of the wrong type naming the path the caller used:
``parse.po()``, ``stream.async_.po()``, ``importers.import_po()``, ``exporters.write.po()``,
``document.export.po()``. One function serves several paths; a refusal naming another of them
(or the function's own name) sends the caller to a call they did not make."""

import asyncio
import inspect

import pytest
from public_paths import paths_wrapping

from pavix._formats.po import importing, writer
from pavix.data.structure import BaseStructure

# The functions of the two operations, in each of their forms.
_READING = {importing.import_po, importing.stream_po, importing.import_po_async}
_WRITING = {writer.export_po, writer.export_po_async}


def _document():
    return BaseStructure("en", "de", {})


def _operation(function):
    return "read" if function in _READING else "write"


_CASES = [
    (path, value, _operation(function))
    for path, value, function in paths_wrapping(_READING | _WRITING)
]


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
