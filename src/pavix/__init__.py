"""pavix: localisation toolkit.

Public names are resolved on first access (``pavix._api``), so importing the package loads
no extension and no reader.
"""

import importlib

from pavix import _api


def __getattr__(name):
    # The facade class is the package's own name; the lookup of the rest is the table's.
    if name == "Pavix":
        return importlib.import_module("pavix.logic").Pavix
    return _api.get_attribute(name)


__getattr__.lazy_names = _api.SERVED_NAMES


def __dir__():
    return _api.public_dir()


# What documents do through writers and readers (``pavix.data._services``). Each service is
# looked up by its public module path at its first use, so that importing the package loads
# none of them, and a module standing in for one in ``sys.modules`` serves it.
def _writers():
    return importlib.import_module("pavix.parse.write")


def _regenerators():
    return importlib.import_module("pavix.parse.write.regen")


def _native_writers():
    return importlib.import_module("pavix.parsers.interchange")


def _office_export_options():
    return importlib.import_module("pavix.office.options").OfficeExportOptions


def _stream_openers():
    return importlib.import_module("pavix.importers")


_DOCUMENT_SERVICES = {
    "writers": _writers,
    "regenerators": _regenerators,
    "native_writers": _native_writers,
    "office_export_options": _office_export_options,
    "stream_openers": _stream_openers,
}
