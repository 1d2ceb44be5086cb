"""Per-document dispatchers behind ``document.export`` and ``document.regen``.

Each method hands its arguments to ``pavix._writing.document_outputs``, which checks them
and calls the write or regeneration function of the same name with the bound document
first; that module is imported by the first method called, so loading the model loads no
writer. The methods are made from the rows of ``pavix._operations`` that make those
functions.
"""

import importlib
import os

from pavix import _function_rows, _operations
from pavix.pavixcore import records as _records

_expect = _records.expect
_DOCUMENT_TYPES = (
    "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
)

_Path = str | os.PathLike[str]


def _outputs():
    from pavix._writing import document_outputs

    return document_outputs


def _document_classes():
    structure = importlib.import_module("pavix.data.structure")
    return structure.BaseStructure, structure.StreamingStructure


def _refuse_subclass(cls, **kwargs):
    # Refused at class creation: a derived class could otherwise replace __init__ and
    # skip the document check.
    raise TypeError(f"{cls.__base__.__name__} is final and cannot be subclassed")


def _bind(proxy_cls, obj, document):
    if type(obj) is not proxy_cls:
        raise TypeError(f"{proxy_cls.__name__} is final and cannot be subclassed")
    base, streaming = _document_classes()
    if type(document) is not base and type(document) is not streaming:
        _expect(document, (), _DOCUMENT_TYPES)
    obj._document = document


class ExportProxy:
    """Writes the bound document in one output format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(ExportProxy, self, document)

    def _export(self, name, arguments):
        return _outputs().export(self._document, name, arguments)


class RegenProxy:
    """Rewrites an original file with the bound document's translations, one format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(RegenProxy, self, document)

    def _regen(self, name, arguments):
        return _outputs().regen(self._document, name, arguments)


# The methods are made from the rows of pavix._operations that make the write and
# regeneration functions, so each takes the parameters of its function, the instance in place
# of the document. Where a method's annotation differs from its function's, it is below.
_SELF = _operations.param("self", None)
_EXPORT_ANNOTATIONS = {
    "filepath": "_Path",
    "source_html": "_Path | None",
    "source_idml": "_Path",
    "source_docx": "_Path | None",
    "source_pptx": "_Path | None",
    "column_order": "tuple[str, ...]",
    "options": None,
}
_REGEN_ANNOTATIONS = {
    "original_filepath": "_Path",
    "output_path": "_Path",
    "target_columns": "dict | None",
    "options": None,
}


def _method(name, row, annotations, runner):
    """The method ``name`` made from ``row``: it returns ``self.<runner>(name, locals())``;
    an Office method's return is not annotated, any other's is None."""
    return {
        "name": name,
        "parameters": (_SELF, *row["parameters"][1:]),
        "keywords": row["options"],
        "returns": None if row["office"] else "None",
        "doc": None,
        "body": f"return self.{runner}({name!r}, locals())",
        "annotations": annotations,
    }


_function_rows.define_methods(
    ExportProxy,
    globals(),
    [_method(row["name"], row, _EXPORT_ANNOTATIONS, "_export") for row in _operations.WRITERS],
)
_REGENERATORS = {row["name"]: row for row in _operations.REGENERATORS}
_function_rows.define_methods(
    RegenProxy,
    globals(),
    [_method(name, row, _REGEN_ANNOTATIONS, "_regen") for name, row in _REGENERATORS.items()]
    + [
        _method(alias, _REGENERATORS[target], _REGEN_ANNOTATIONS, "_regen")
        for alias, target, _doc in _operations.REGENERATOR_ALIASES
    ],
)

ExportProxy.__module__ = RegenProxy.__module__ = "pavix.data.structure"
