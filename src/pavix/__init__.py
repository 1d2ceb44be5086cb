"""pavix: localisation toolkit.

Public names are resolved on first access (``pavix._lazy_face``), so importing the package
loads no extension and no reader.
"""

# _model_doors fills the document model's doors to the readers and writers before any module
# of the model can load (each lookup imports its module at its first call).
from pavix import (
    _lazy_face,
    _model_doors,  # noqa: F401
)

_PUBLIC = [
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

# Lazy: importing the package loads neither the facade class nor a public module, and with
# them no extension and no reader. dir() lists the public names; the older module and type
# names are served still.
__getattr__, __dir__ = _lazy_face.lazy_face(
    globals(),
    {
        "Pavix": "pavix.logic:Pavix",
        "async_": "pavix.async_",
        "convert": "pavix.convert",
        "database": "pavix.database",
        "export": "pavix.export",
        "parse": "pavix.parse",
        "placeholders": "pavix.placeholders",
        "stream": "pavix.stream",
        "types": "pavix.types",
        "write": "pavix.write",
        "db": "pavix.db",
        "exporters": "pavix.exporters",
        "io": "pavix.io",
        "office": "pavix.office",
        "parsers": "pavix.parsers",
        "quick_parse": "pavix.quick_parse",
        "AdjacentContext": "pavix.data.structure:AdjacentContext",
        "BaseStructure": "pavix.data.structure:BaseStructure",
        "CodePart": "pavix.data.structure:CodePart",
        "Comment": "pavix.data.structure:Comment",
        "ConversionStats": "pavix.data.structure:ConversionStats",
        "Data": "pavix.data.structure:Data",
        "MatchResult": "pavix._types.match:MatchResult",
        "Meta": "pavix.data.structure:Meta",
        "Origin": "pavix.data.structure:Origin",
        "Plural": "pavix.data.structure:Plural",
        "PluralCategory": "pavix.data.structure:PluralCategory",
        "SegmentPart": "pavix.data.structure:SegmentPart",
        "StreamingStructure": "pavix.data.structure:StreamingStructure",
        "Tags": "pavix.data.structure:Tags",
        "TargetData": "pavix.data.structure:TargetData",
        "TargetTags": "pavix.data.structure:TargetTags",
        "TextPart": "pavix.data.structure:TextPart",
        "TieData": "pavix.data.tag_types:TieData",
        "TieType": "pavix.data.tag_types:TieType",
        "TranslationStatus": "pavix.data.structure:TranslationStatus",
    },
    listed=_PUBLIC,
)
