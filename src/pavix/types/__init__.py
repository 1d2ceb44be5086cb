"""Public types of the document model, inline content and placeholders, under one path.

Every name is the object of its defining module, not a copy, imported from that module when
it is first asked for, so that importing a single module of this package (the inline-content
types, say) does not load the others.
"""

from pavix._lazy_face import lazy_face

# Lazy: each name imports the one module that defines it at its first use, so importing this
# package loads only the modules asked for (the target split's loads the spooling machinery).
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "DEFAULT_DICT_FIELDS": "pavix.data.interchange_types:DEFAULT_DICT_FIELDS",
        "AdjacentContext": "pavix.data.structure:AdjacentContext",
        "BaseStructure": "pavix.data.structure:BaseStructure",
        "CanonicalPlaceholderText": "pavix.placeholders:CanonicalPlaceholderText",
        "CodePart": "pavix.data.structure:CodePart",
        "Comment": "pavix.data.structure:Comment",
        "ConversionDiagnostic": "pavix._types.content:ConversionDiagnostic",
        "ConversionOutcome": "pavix._types.content:ConversionOutcome",
        "ConversionReport": "pavix._types.content:ConversionReport",
        "ConversionStats": "pavix.data.structure:ConversionStats",
        "Data": "pavix.data.structure:Data",
        "DictField": "pavix.data.interchange_types:DictField",
        "InlineCode": "pavix._types.content:InlineCode",
        "InlineCodeKind": "pavix._types.content:InlineCodeKind",
        "InlineSemantic": "pavix._types.content:InlineSemantic",
        "MatchResult": "pavix._types.match:MatchResult",
        "Meta": "pavix.data.structure:Meta",
        "NativeCode": "pavix._types.content:NativeCode",
        "Origin": "pavix.data.structure:Origin",
        "PlaceholderOccurrence": "pavix.placeholders:PlaceholderOccurrence",
        "PlaceholderProjection": "pavix.placeholders:PlaceholderProjection",
        "PlaceholderRole": "pavix.placeholders:PlaceholderRole",
        "PlaceholderSyntax": "pavix.placeholders:PlaceholderSyntax",
        "PlaceholderValueType": "pavix.placeholders:PlaceholderValueType",
        "Plural": "pavix.data.structure:Plural",
        "PluralCategory": "pavix.data.structure:PluralCategory",
        "ReformedTarget": "pavix.placeholders:ReformedTarget",
        "Segment": "pavix._types.content:Segment",
        "StreamingStructure": "pavix.data.structure:StreamingStructure",
        "StreamingTargetSplit": "pavix.data.targets:StreamingTargetSplit",
        "StringMode": "pavix.data.interchange_types:StringMode",
        "TagAttribute": "pavix._types.content:TagAttribute",
        "TagIntegrityError": "pavix._types.content:TagIntegrityError",
        "TagSyntax": "pavix._types.content:TagSyntax",
        "Tags": "pavix.data.structure:Tags",
        "TargetData": "pavix.data.structure:TargetData",
        "TargetTags": "pavix.data.structure:TargetTags",
        "TextPart": "pavix.data.structure:TextPart",
        "TieData": "pavix.data.tag_types:TieData",
        "TieType": "pavix.data.tag_types:TieType",
        "TranslationRow": "pavix.data.interchange_types:TranslationRow",
        "TranslationStatus": "pavix.data.structure:TranslationStatus",
        "UnsupportedTagPolicy": "pavix._types.content:UnsupportedTagPolicy",
        "iter_rendered": "pavix._types.content:iter_rendered",
        "legacy_parts_match_text": "pavix._types.content:legacy_parts_match_text",
        "render_segment": "pavix._types.content:render_segment",
        "segment_from_legacy": "pavix._types.content:segment_from_legacy",
    },
)

# Constants first, then the rest in code-point order.
__all__ = sorted(__getattr__.lazy_names, key=lambda name: (not name.isupper(), name))
