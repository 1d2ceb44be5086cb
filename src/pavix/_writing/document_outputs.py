"""What a document's ``export`` and ``regen`` dispatchers do: check the method's arguments
and call the write or regeneration function of the same name with the document first.

The writers are looked up by their public module paths at each call: importing this module
loads none of them, and a module standing in for one in ``sys.modules`` serves it."""

import importlib

from pavix._writing.arguments import checked_call
from pavix.data.structure import BaseStructure

# The formats offered to the native writer before the ordinary one.
NATIVE_FIRST = frozenset({"tmx", "xliff"})


def export(document, name, arguments):
    """``document.export.<name>`` with the method's ``locals()``."""
    positional, keywords = checked_call(arguments, "document.export." + name)
    if name not in NATIVE_FIRST:
        writers = importlib.import_module("pavix.parse.write")
        return getattr(writers, name)(document, *positional, **keywords)
    group_by_resource = keywords.get("group_by_resource", False)
    if keywords["resolve_placeholders"] and (
        _native_export(document, arguments["filepath"], name, group_by_resource) is not None
    ):
        return None
    writers = importlib.import_module("pavix.parse.write")
    getattr(writers, name)(document, *positional, **keywords)
    return None


def _native_export(document, filepath, output_format, group_by_resource):
    """Offers the document to the native writer; none when it declines."""
    native_writers = importlib.import_module("pavix.parsers.interchange")
    if type(document) is BaseStructure:
        if document.extensions.get("input_format") == "po":
            # That road writes a catalogue's units with their placeholder tokens; the
            # writer keeps the PO fields as well and puts the placeholders back.
            return None
        attempt = native_writers.try_native_base_export
    else:
        attempt = native_writers.try_native_interchange_export
    if group_by_resource:
        return attempt(document, filepath, output_format, group_by_resource=group_by_resource)
    return attempt(document, filepath, output_format)


def regen(document, name, arguments):
    """``document.regen.<name>`` with the method's ``locals()``."""
    positional, keywords = checked_call(arguments, "document.regen." + name)
    regenerators = importlib.import_module("pavix.parse.write.regen")
    return getattr(regenerators, name)(document, *positional, **keywords)
