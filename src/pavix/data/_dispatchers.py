"""Per-document dispatchers behind ``document.export`` and ``document.regen``.

Each method is the write or regeneration function of its name itself (the one
``pavix._formats._shared.outputs`` finds, reached through the model's writing door
``pavix.data._doors``), bound to the dispatcher's document: it checks the method's arguments
and writes, and its module is imported by the first method asked for, so loading the model
loads no writer. The methods are the names of the write and regeneration records
(``pavix._operation_records``); TMX and XLIFF offer the document to the native writer first.
"""

from pavix._operation_records import WRITINGS
from pavix._reporting.table import ErrorCode, make_error
from pavix.data import _doors
from pavix.pavixcore import records as _records

_DOCUMENT_TYPES = (
    "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
)


def _document_classes():
    # Breaks a circle: structure imports this module.
    from pavix.data.structure import BaseStructure, StreamingStructure

    return BaseStructure, StreamingStructure


def _refuse_subclass(cls, **kwargs):
    # Refused at class creation: a derived class could otherwise replace __init__ and
    # skip the document check.
    raise make_error(ErrorCode.final_cannot_subclassed, cls.__base__.__name__)


def _bind(proxy_cls, obj, document):
    if type(obj) is not proxy_cls:
        raise make_error(ErrorCode.final_cannot_subclassed, proxy_cls.__name__)
    base, streaming = _document_classes()
    if type(document) is not base and type(document) is not streaming:
        _records.expect(document, (), _DOCUMENT_TYPES)
    obj._document = document


class _Method:
    """A dispatcher's method ``name``: the function the writing door's module finds by
    ``lookup`` ("export_function" or "regen_function"), bound to the dispatcher's document
    when read from one. Read from the class, it is called with the dispatcher first and shows
    the function's signature and documentation as a method's."""

    __slots__ = ("_lookup", "_name", "_native_first")

    def __init__(self, lookup, name, native_first=False):
        self._lookup, self._name, self._native_first = lookup, name, native_first

    @property
    def __wrapped__(self):
        return getattr(_doors.writing(), self._lookup)(self._name)

    def __get__(self, proxy, owner=None):
        if proxy is None:
            return self
        return _doors.writing().bound_to(
            self.__wrapped__,
            proxy._document,
            native_first=self._native_first,
            called_as=f"document.{self._lookup.removesuffix('_function')}.{self._name}",
        )

    def __call__(self, proxy, /, *arguments, **named):
        return self.__get__(proxy)(*arguments, **named)

    @property
    def __doc__(self):
        return self.__wrapped__.__doc__

    @property
    def __signature__(self):
        import inspect  # introspection only

        signature = inspect.signature(self.__wrapped__)
        parameters = list(signature.parameters.values())
        first = parameters[0].replace(name="self", annotation=inspect.Parameter.empty)
        return signature.replace(parameters=[first, *parameters[1:]])


class ExportProxy:
    """Writes the bound document in one output format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(ExportProxy, self, document)


class RegenProxy:
    """Rewrites an original file with the bound document's translations, one format per method."""

    __slots__ = ("_document",)
    __init_subclass__ = _refuse_subclass

    def __init__(self, document) -> None:
        _bind(RegenProxy, self, document)


# One method per name of a write or regeneration record, in the rows' order: a document's
# export offers TMX and XLIFF to the native writer first.
for _record in WRITINGS.values():
    if _record.form == "export":
        for _name in _record.names:
            setattr(
                ExportProxy,
                _name,
                _Method("export_function", _name, native_first=_record.native_first),
            )
# Each regeneration's own name, then its second names.
_regenerations = [record for record in WRITINGS.values() if record.form == "regen"]
for _name in (
    *(record.names[0] for record in _regenerations),
    *(name for record in _regenerations for name in record.names[1:]),
):
    setattr(RegenProxy, _name, _Method("regen_function", _name))

ExportProxy.__module__ = RegenProxy.__module__ = "pavix.data.structure"
