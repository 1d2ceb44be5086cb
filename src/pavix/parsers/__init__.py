"""The readers of every input format, and ``extractors``: their classes by format name.

Importing the package imports every reader module, in a fixed order, and builds the
namespace; no file is opened and no reader is built. A reader module that is not part of
this build yet is left out (its names are missing here); any other failure while importing
a reader makes the import of the package fail.
"""

import dataclasses
import importlib

# (module, exported class, registry keys), in import order.
_READERS = (
    ("pavix.parsers.csv.extraction", "CsvExtractor", ("csv",)),
    ("pavix.parsers.html.extraction", "HtmlExtractor", ("html",)),
    ("pavix.parsers.idml.extraction", "IdmlExtractor", ("idml",)),
    ("pavix.parsers.json_i18n.extraction", "JsonI18nExtractor", ("json", "json_i18n")),
    ("pavix.parsers.pavix.extraction", "PavixExtractor", ("pavix",)),
    ("pavix.parsers.po.extraction", "PoExtractor", ("po",)),
    ("pavix.parsers.tmx.extraction", "TmxExtractor", ("tmx",)),
    ("pavix.parsers.tmx.models", "TmxParseMode", ()),
    ("pavix.parsers.tmx.parallel", "TmxParallelOptions", ()),
    ("pavix.parsers.xliff.extraction", "XliffExtractor", ("xliff",)),
    ("pavix.parsers.xlsx.extraction", "XlsxExtractor", ("xlsx",)),
)


def _import_reader(module_name):
    """The reader module, or None when it (or its package) is not in this build."""
    try:
        return importlib.import_module(module_name)
    except ModuleNotFoundError as error:
        missing = error.name or ""
        if missing.startswith(__name__ + ".") and (
            module_name == missing or module_name.startswith(missing + ".")
        ):
            return None
        raise


def _load_readers():
    exported = {}
    keyed = []
    for module_name, class_name, keys in _READERS:
        module = _import_reader(module_name)
        if module is None:
            continue
        cls = getattr(module, class_name)
        exported[class_name] = cls
        keyed.extend((key, cls) for key in keys)
    return exported, sorted(keyed, key=lambda entry: entry[0])


_exported, _keyed = _load_readers()
globals().update(_exported)

ExtractorNamespace = dataclasses.make_dataclass(
    "ExtractorNamespace",
    [(key, type, dataclasses.field(default=cls)) for key, cls in _keyed],
    frozen=True,
)
ExtractorNamespace.__module__ = __name__
ExtractorNamespace.__doc__ = "The reader class of each format, by the format's short name."

extractors = ExtractorNamespace()

__all__ = sorted([*_exported, "ExtractorNamespace", "extractors"])

del _exported, _keyed
