"""Documents and their expected JSON dump form, shared by the io tests."""

import dataclasses
import enum
import json

from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType


def full_document():
    """A document that holds every record kind, with non-default values throughout."""
    bold = TieData(
        id="1",
        type=TieType.B_OPEN,
        attributes={"class": "x"},
        attribute_data="d",
        position=3,
        order=1,
        pair_id="p1",
        original_name="b",
        original_text="<b>",
    )
    bold_end = TieData(id="2", type=TieType.B_CLOSE, position=7, order=2, pair_id="p1")
    meta = Meta(
        usage_count=4,
        last_used="2024-01-02",
        first_used="2023-01-01",
        created="c",
        updated="u",
        max_length=80,
        min_length=-1,
        extensions={"k": "v"},
    )
    comment = Comment(
        context='Translator note: "quoted"\n',
        timestamp="t",
        origin=Origin(system="tms", project="p", creator_id="42", extensions={"o": "1"}),
        context_key="key",
        extensions={"c": "2"},
    )
    target = TargetData(
        text="Hallo <b>Welt</b>",
        status=TranslationStatus.REVIEWED,
        tags=TargetTags(tag_map={"1": bold}, parts=[TextPart(value="Hallo "), CodePart(ref="1")]),
        plural=Plural(variant="one", count=1, category=PluralCategory.ONE, extensions={}),
        meta=Meta(max_length=10),
        comments=[comment],
        extensions={"t": "x"},
    )
    unit = Data(
        source="Hello <b>World</b> \u00e9\U0001f600\t",
        target="Hallo Welt",
        targets={"de-DE": target, "fr": TargetData(text=None)},
        plural=Plural(
            variant="other", count=None, category=PluralCategory.OTHER, extensions={"p": "q"}
        ),
        tags=Tags(
            source_tag_map={"1": bold, "2": bold_end},
            target_tag_map={"1": bold},
            source_parts=[
                TextPart(value="Hello "),
                CodePart(ref="1"),
                TextPart(value="World"),
                CodePart(ref="2"),
            ],
            target_parts=[],
        ),
        meta=meta,
        status=TranslationStatus.TRANSLATED,
        comments=[comment, Comment(context="")],
        previous_context=AdjacentContext(
            unit_id="u0", source="Before", target=None, extensions={"a": "b"}
        ),
        next_context=AdjacentContext(source="After"),
        extensions={"x-id": "7", "note": "\u2028"},
    )
    return BaseStructure(
        source_locale="en",
        target_locale="de-DE",
        data={"u1": unit, "u2": Data(source="plain"), 'u/3 "id"': Data(source="", target="")},
        target_locales=("de-DE", "fr"),
        format_version="0.1",
        export_origin="test",
        export_timestamp="2024-05-06T07:08:09Z",
        source_language="en",
        target_language="de",
        target_languages=("de", "fr"),
        extensions={"project": "demo"},
    )


def to_json_value(value):
    """The dump form of a record value: records as objects of their fields, enumeration
    members as their values, tuples as arrays."""
    if dataclasses.is_dataclass(value) and not isinstance(value, type):
        return {f.name: to_json_value(getattr(value, f.name)) for f in dataclasses.fields(value)}
    if isinstance(value, enum.Enum):
        return value.value
    if isinstance(value, dict):
        return {key: to_json_value(item) for key, item in value.items()}
    if isinstance(value, list | tuple):
        return [to_json_value(item) for item in value]
    return value


def dump_text(document, indent=2):
    return json.dumps(to_json_value(document), indent=indent, ensure_ascii=False)
