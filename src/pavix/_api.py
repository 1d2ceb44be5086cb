"""The package's public names.

``get_attribute`` and ``public_dir`` answer the attribute lookup and the listing of the
package ``pavix``: public modules are imported when they are first asked for. Nothing here
loads an extension when the module is imported.
"""

import importlib

PUBLIC_NAMES = [
    "Pavix",
    "async_",
    "convert",
    "database",
    "export",
    "parse",
    "placeholders",
    "stream",
    "types",
    "write",
]
_PUBLIC_MODULES = frozenset(
    {"async_", "convert", "database", "export", "parse", "placeholders", "stream", "types", "write"}
)
_LEGACY_MODULES = frozenset({"db", "exporters", "io", "office", "parsers", "quick_parse"})
_STRUCTURE = "pavix.data.structure"
_TAG_TYPES = "pavix.data.tag_types"
_MATCH = "pavix.types.match"
_LEGACY_TYPES = {
    "AdjacentContext": (_STRUCTURE, "AdjacentContext"),
    "BaseStructure": (_STRUCTURE, "BaseStructure"),
    "CodePart": (_STRUCTURE, "CodePart"),
    "Comment": (_STRUCTURE, "Comment"),
    "ConversionStats": (_STRUCTURE, "ConversionStats"),
    "Data": (_STRUCTURE, "Data"),
    "MatchResult": (_MATCH, "MatchResult"),
    "Meta": (_STRUCTURE, "Meta"),
    "Origin": (_STRUCTURE, "Origin"),
    "Plural": (_STRUCTURE, "Plural"),
    "PluralCategory": (_STRUCTURE, "PluralCategory"),
    "SegmentPart": (_STRUCTURE, "SegmentPart"),
    "StreamingStructure": (_STRUCTURE, "StreamingStructure"),
    "Tags": (_STRUCTURE, "Tags"),
    "TargetData": (_STRUCTURE, "TargetData"),
    "TargetTags": (_STRUCTURE, "TargetTags"),
    "TextPart": (_STRUCTURE, "TextPart"),
    "TieData": (_TAG_TYPES, "TieData"),
    "TieType": (_TAG_TYPES, "TieType"),
    "TranslationStatus": (_STRUCTURE, "TranslationStatus"),
}

# Every name the package serves: what the stubs declare, so that a checker knows each one.
SERVED_NAMES = frozenset(PUBLIC_NAMES) | _LEGACY_MODULES | frozenset(_LEGACY_TYPES)


def get_attribute(name):
    """The object that the package attribute ``name`` stands for."""
    if name in _PUBLIC_MODULES or name in _LEGACY_MODULES:
        # By name: the attribute is the module's name, and importing it is all the lookup does.
        return importlib.import_module("pavix." + name)
    entry = _LEGACY_TYPES.get(name)
    if entry is None:
        raise AttributeError(name)
    module_path, attribute = entry
    if module_path == _TAG_TYPES:
        from pavix.data import tag_types as module  # lazy: loaded when the name is first asked for
    elif module_path == _MATCH:
        from pavix.types import match as module  # lazy: loaded when the name is first asked for
    else:
        from pavix.data import structure as module  # lazy: loaded when the name is first asked for
    return getattr(module, attribute)  # the table's name, of the module its entry names


def public_dir():
    """A new list of the package's public names."""
    return list(PUBLIC_NAMES)
