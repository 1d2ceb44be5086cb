"""The import pipeline: every input format into a document, a stream or an async iterator.

For each format ``x`` there are ``import_x`` (a whole ``BaseStructure``; a console progress
bar while long imports run, on by default), ``stream_x`` (a ``StreamingStructure`` whose
units are read as they are iterated) and ``import_x_async`` (an asynchronous iterator of
(unit id, ``Data``) pairs read on a worker thread). All end with the same projection
keywords. ``import_file``, ``stream_file`` and ``import_file_async`` detect the format first.

The modules of the package:

- ``_options``: module-wide defaults, the projection keywords and the progress bar.
- ``_assembly``: collecting units into documents, merging repeated ids and XLIFF copies,
  streams read one unit ahead, batching, counting and re-projection.
- ``_xml_root``: the root element check of the XML formats.
- ``_po``, ``_tmx``, ``_xliff``: the three translation formats read by native readers.
- ``_documents``: interchange files and JSON document dumps.
- ``_readers``: CSV, XLSX, HTML, IDML, JSON i18n and the office formats.
- ``_targets``: several target languages joined or split.
- ``_conversions``: TMX and sheet conversions from file to file.
- ``_dispatch``: the format-agnostic entry points.

The package publishes what each module lists in its ``__all__``, private helpers included.
"""

import importlib

_MODULES = (
    "pavix.importers._options",
    "pavix.importers._assembly",
    "pavix.importers._xml_root",
    "pavix.importers._po",
    "pavix.importers._tmx",
    "pavix.importers._xliff",
    "pavix.importers._documents",
    "pavix.importers._readers",
    "pavix.importers._targets",
    "pavix.importers._conversions",
    "pavix.importers._dispatch",
)


def _published():
    names = {}
    for module_name in _MODULES:
        module = importlib.import_module(module_name)
        names.update((name, getattr(module, name)) for name in module.__all__)
    return names


_names = _published()
globals().update(_names)
__all__ = sorted(name for name in _names if not name.startswith("_"))
del _names
