"""The row codec of the translation memory: units into staged rows, stored rows into units.

A unit is stored once per target locale: one translation_units row with its tag, part and
comment rows. What has no column of its own travels in the unit row's extensions object under
the six reserved keys below.
"""

from __future__ import annotations

import uuid
from collections.abc import Iterator
from typing import Any, Protocol, TypeAlias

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
    StreamingStructure,
    Tags,
    TargetData,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.db.matching import PLACEHOLDER_INDEX_VERSION, canonical_match_text
from pavix.db.models import (
    CommentInsertRow,
    JsonDict,
    PartInsertRow,
    SerializedUnit,
    TagInsertRow,
    UnitInsertRow,
    UnitWithChildren,
)

__all__ = [
    "META_KEY",
    "NEXT_CONTEXT_KEY",
    "PLURAL_EXTENSIONS_KEY",
    "PLURAL_PRESENT_KEY",
    "PREVIOUS_CONTEXT_KEY",
    "TAG_ORIGINAL_TEXT_PRESENCE_KEY",
    "Structure",
    "deserialize_unit",
    "iter_serialized_units",
    "serialize_unit",
]

Structure: TypeAlias = BaseStructure | StreamingStructure

META_KEY = "_pavix_meta"
PLURAL_EXTENSIONS_KEY = "_pavix_plural_extensions"
PLURAL_PRESENT_KEY = "_pavix_plural_present"
PREVIOUS_CONTEXT_KEY = "_pavix_previous_context"
NEXT_CONTEXT_KEY = "_pavix_next_context"
TAG_ORIGINAL_TEXT_PRESENCE_KEY = "_pavix_tag_original_text_presence"

_RESERVED_KEYS = frozenset(
    {
        META_KEY,
        PLURAL_EXTENSIONS_KEY,
        PLURAL_PRESENT_KEY,
        PREVIOUS_CONTEXT_KEY,
        NEXT_CONTEXT_KEY,
        TAG_ORIGINAL_TEXT_PRESENCE_KEY,
    }
)


class _ClosableIterator(Protocol):
    def close(self) -> None: ...


# ---- writing -------------------------------------------------------------------------------


def _str_dict_json(values: Any) -> dict[str, str]:
    out: dict[str, str] = {}
    for key, value in values.items():
        if not isinstance(key, str) or not isinstance(value, str):
            raise TypeError(
                f"extension entries must map str to str, not {type(key).__name__}"
                f" to {type(value).__name__}"
            )
        out[key] = value
    return out


def _put_optional_str(payload: JsonDict, key: str, value: str | None) -> None:
    if value is not None:
        payload[key] = value


def _put_optional_int(payload: JsonDict, key: str, value: int | None) -> None:
    if value is None:
        return
    if type(value) is not int:
        raise TypeError(f"meta {key} must be int or None, not {type(value).__name__}")
    payload[key] = value


def _context_source(context: AdjacentContext | None) -> str:
    if context is None or context.source is None:
        return ""
    return context.source


def _comment_project(comments: list[Comment]) -> str:
    for comment in comments:
        origin = comment.origin
        if origin is not None and origin.project is not None:
            return origin.project
    return ""


def _meta_payload(meta: Meta) -> JsonDict:
    payload: JsonDict = {}
    _put_optional_int(payload, "usage_count", meta.usage_count)
    for name in ("last_used", "first_used", "created", "updated"):
        _put_optional_str(payload, name, getattr(meta, name))
    _put_optional_int(payload, "max_length", meta.max_length)
    _put_optional_int(payload, "min_length", meta.min_length)
    if meta.extensions:
        payload["extensions"] = _str_dict_json(meta.extensions)
    return payload


def _context_payload(context: AdjacentContext | None) -> JsonDict:
    payload: JsonDict = {}
    if context is None:
        return payload
    _put_optional_str(payload, "unit_id", context.unit_id)
    _put_optional_str(payload, "target", context.target)
    if context.extensions:
        payload["extensions"] = _str_dict_json(context.extensions)
    return payload


def _tag_original_text_presence(tags: Tags | None) -> JsonDict:
    payload: JsonDict = {}
    if tags is None:
        return payload
    for side, tag_map in (("source", tags.source_tag_map), ("target", tags.target_tag_map)):
        empty = [key for key, tie in tag_map.items() if tie.original_text == ""]
        if empty:
            payload[side] = empty
    return payload


def _data_extensions(data: Data) -> JsonDict:
    extensions: JsonDict = dict(_str_dict_json(data.extensions))
    meta = _meta_payload(data.meta)
    if meta:
        extensions[META_KEY] = meta
    if data.plural is not None:
        extensions[PLURAL_PRESENT_KEY] = True
        if data.plural.extensions:
            extensions[PLURAL_EXTENSIONS_KEY] = _str_dict_json(data.plural.extensions)
    for key, context in (
        (PREVIOUS_CONTEXT_KEY, data.previous_context),
        (NEXT_CONTEXT_KEY, data.next_context),
    ):
        payload = _context_payload(context)
        if payload:
            extensions[key] = payload
    presence = _tag_original_text_presence(data.tags)
    if presence:
        extensions[TAG_ORIGINAL_TEXT_PRESENCE_KEY] = presence
    return extensions


def _serialize_tag(
    load_id: str, source_locale: str, tag_id: str, tag: TieData, is_source: bool
) -> TagInsertRow:
    return TagInsertRow(
        load_id=load_id,
        source_locale=source_locale,
        tag_id=tag_id,
        tag_type=str(tag.type.value),
        position=tag.position,
        tag_order=tag.order,
        attribute_data=tag.attribute_data,
        pair_id=tag.pair_id or "",
        original_name=tag.original_name or "",
        original_text=tag.original_text or "",
        attributes=_str_dict_json(tag.attributes),
        is_source=is_source,
    )


def _serialize_parts(
    load_id: str, source_locale: str, parts: list[Any], is_source: bool
) -> list[PartInsertRow]:
    rows = []
    for position, part in enumerate(parts):
        is_code = isinstance(part, CodePart)
        rows.append(
            PartInsertRow(
                load_id=load_id,
                source_locale=source_locale,
                is_source=is_source,
                position=position,
                part_type="code" if is_code else "text",
                value=part.ref if is_code else part.value,
            )
        )
    return rows


def _serialize_tags(
    load_id: str, source_locale: str, tags: Tags | None
) -> tuple[list[TagInsertRow], list[PartInsertRow]]:
    if tags is None:
        return [], []
    tag_rows = [
        _serialize_tag(load_id, source_locale, key, tie, True)
        for key, tie in tags.source_tag_map.items()
    ]
    tag_rows += [
        _serialize_tag(load_id, source_locale, key, tie, False)
        for key, tie in tags.target_tag_map.items()
    ]
    part_rows = _serialize_parts(load_id, source_locale, tags.source_parts, True)
    part_rows += _serialize_parts(load_id, source_locale, tags.target_parts, False)
    return tag_rows, part_rows


def _serialize_comments(
    load_id: str, source_locale: str, comments: list[Comment]
) -> list[CommentInsertRow]:
    rows = []
    for comment in comments:
        origin = comment.origin
        rows.append(
            CommentInsertRow(
                load_id=load_id,
                source_locale=source_locale,
                context=comment.context,
                timestamp=comment.timestamp or "",
                context_key=comment.context_key or "",
                system=(origin.system if origin is not None else None) or "",
                project=(origin.project if origin is not None else None) or "",
                creator_id=(origin.creator_id if origin is not None else None) or "",
                extensions=_str_dict_json(comment.extensions),
            )
        )
    return rows


def _entry_text(extensions: dict[str, str], key: str) -> str:
    value = extensions.get(key, "")
    if not isinstance(value, str):
        raise TypeError(f"extension {key!r} must be str, not {type(value).__name__}")
    return value


def serialize_unit(
    unit_key: str,
    data: Data,
    source_locale: str,
    target_locale: str,
    project: str = "",
    domain: str = "",
) -> SerializedUnit:
    """The staged rows of one unit for one target locale (its single target is used)."""
    load_id = str(uuid.uuid4())
    row_id = str(uuid.uuid4())
    if not project:
        project = _entry_text(data.extensions, "project") or _comment_project(data.comments)
    if not domain:
        domain = _entry_text(data.extensions, "domain")
    key = canonical_match_text(data.source)
    plural = data.plural
    if type(data.meta.usage_count) not in (int, type(None)):
        raise TypeError("meta usage_count must be int or None")
    unit = UnitInsertRow(
        load_id=load_id,
        id=row_id,
        unit_key=unit_key,
        source_text=data.source,
        target_text=data.target,
        source_locale=source_locale,
        target_locale=target_locale,
        status=str(data.status.value),
        previous_source=_context_source(data.previous_context),
        next_source=_context_source(data.next_context),
        project=project,
        domain=domain,
        usage_count=data.meta.usage_count or 0,
        plural_variant=plural.variant if plural is not None else "",
        plural_count=plural.count if plural is not None else None,
        plural_category=(
            str(plural.category.value) if plural is not None and plural.category else ""
        ),
        extensions=_data_extensions(data),
        source_match_text=key.text,
        placeholder_signature=key.signature,
        placeholder_index_version=PLACEHOLDER_INDEX_VERSION,
    )
    tag_rows, part_rows = _serialize_tags(load_id, source_locale, data.tags)
    comment_rows = _serialize_comments(load_id, source_locale, data.comments)
    return SerializedUnit(unit=unit, tags=tag_rows, parts=part_rows, comments=comment_rows)


def _merge_meta(base: Meta, target: Meta) -> Meta:
    fields = ("usage_count", "last_used", "first_used", "created", "updated")
    fields += ("max_length", "min_length")
    if all(getattr(target, name) is None for name in fields) and not target.extensions:
        return base
    merged = {
        name: getattr(target, name) if getattr(target, name) is not None else getattr(base, name)
        for name in fields
    }
    return Meta(**merged, extensions={**base.extensions, **target.extensions})


def _tags_for_target(base: Tags | None, target: TargetData) -> Tags | None:
    if base is None and target.tags is None:
        return None
    return Tags(
        source_tag_map=dict(base.source_tag_map) if base is not None else {},
        target_tag_map=dict(target.tags.tag_map) if target.tags is not None else {},
        source_parts=list(base.source_parts) if base is not None else [],
        target_parts=list(target.tags.parts) if target.tags is not None else [],
    )


def _data_for_target(data: Data, target: TargetData) -> Data:
    return Data(
        source=data.source,
        target=target.text,
        plural=target.plural if target.plural is not None else data.plural,
        tags=_tags_for_target(data.tags, target),
        meta=_merge_meta(data.meta, target.meta),
        status=target.status if target.status is not TranslationStatus.UNKNOWN else data.status,
        comments=target.comments if target.comments else data.comments,
        previous_context=data.previous_context,
        next_context=data.next_context,
        extensions={**data.extensions, **target.extensions},
    )


def _iter_document(document: Structure) -> Any:
    if isinstance(document, BaseStructure):
        return document.data.items()
    return document.items


class _RowSequence:
    """The lazy walk of a document: one row set per unit and target locale, in order."""

    __slots__ = ("_document", "_project", "_domain", "_walk", "_finished")

    def __init__(self, document: Structure, project: str, domain: str) -> None:
        self._document = document
        self._project = project
        self._domain = domain
        self._walk: Iterator[SerializedUnit] | None = None
        self._finished = False

    def __iter__(self) -> _RowSequence:
        return self

    def __next__(self) -> SerializedUnit:
        if self._finished:
            raise StopIteration
        if self._walk is None:
            self._walk = self._rows()
        try:
            return next(self._walk)
        except BaseException:
            self._finished = True
            raise

    def close(self) -> None:
        self._finished = True
        if self._walk is not None:
            self._walk.close()

    def _rows(self) -> Iterator[SerializedUnit]:
        document = self._document
        source_locale = document.source_locale
        target_locale = document.target_locale or ""
        items = iter(_iter_document(document))
        try:
            for item in items:
                if not (
                    isinstance(item, tuple)
                    and len(item) == 2
                    and isinstance(item[0], str)
                    and isinstance(item[1], Data)
                ):
                    raise TypeError("document items must be (str, Data) pairs")
                unit_key, data = item
                if data.targets:
                    for locale, target in data.targets.items():
                        if not isinstance(locale, str) or not isinstance(target, TargetData):
                            raise TypeError("targets entries must be (str, TargetData) pairs")
                        yield serialize_unit(
                            unit_key,
                            _data_for_target(data, target),
                            source_locale,
                            locale,
                            self._project,
                            self._domain,
                        )
                else:
                    yield serialize_unit(
                        unit_key, data, source_locale, target_locale, self._project, self._domain
                    )
        finally:
            close = getattr(items, "close", None)
            if close is not None:
                close()


def iter_serialized_units(
    document: Structure, *, project: str = "", domain: str = ""
) -> Iterator[SerializedUnit]:
    """A lazy sequence of the staged rows of a document; reads nothing yet. It offers
    close(), which ends it early and closes the document's item iterator."""
    if not isinstance(document, (BaseStructure, StreamingStructure)):
        raise TypeError(
            f"document must be BaseStructure or StreamingStructure, not {type(document).__name__}"
        )
    return _RowSequence(document, project, domain)


# ---- reading -------------------------------------------------------------------------------


def _json_dict(value: Any) -> dict[str, Any]:
    return value if isinstance(value, dict) else {}


def _json_str(value: Any) -> str:
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    return str(value)


def _json_str_or_none(value: Any) -> str | None:
    return None if value is None else _json_str(value)


def _json_str_dict(value: Any) -> dict[str, str]:
    if not isinstance(value, dict):
        return {}
    return {key: _json_str(item) for key, item in value.items()}


def _json_str_set(value: Any) -> set[str]:
    if not isinstance(value, list):
        return set()
    return {item for item in value if isinstance(item, str)}


def _json_int(value: Any) -> int | None:
    if value is None or isinstance(value, (float, list, dict)):
        return None
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, int):
        return value
    if isinstance(value, str):
        return int(value) if value.strip() else None
    return None


def _json_bool(value: Any) -> bool:
    if isinstance(value, bool):
        return value
    return isinstance(value, str) and value.lower() == "true"


def _translation_status(text: str) -> TranslationStatus:
    try:
        return TranslationStatus(text)
    except ValueError:
        return TranslationStatus.UNKNOWN


def _plural_category(text: str) -> PluralCategory | None:
    try:
        return PluralCategory(text)
    except ValueError:
        return None


def _tie_type(text: str) -> TieType:
    try:
        return TieType(text)
    except ValueError:
        return TieType.CUSTOM_STANDALONE


def _deserialize_parts(rows: list[Any], is_source: bool) -> list[Any]:
    return [
        CodePart(row.value) if row.part_type == "code" else TextPart(row.value)
        for row in rows
        if row.is_source == is_source
    ]


def _deserialize_tags(tag_rows: list[Any], part_rows: list[Any], extensions: Any) -> Tags | None:
    if not tag_rows and not part_rows:
        return None
    presence = _json_dict(_json_dict(extensions).get(TAG_ORIGINAL_TEXT_PRESENCE_KEY))
    empty_source = _json_str_set(presence.get("source"))
    empty_target = _json_str_set(presence.get("target"))
    source_map: dict[str, TieData] = {}
    target_map: dict[str, TieData] = {}
    for row in tag_rows:
        empty = empty_source if row.is_source else empty_target
        if row.original_text:
            original_text: str | None = row.original_text
        else:
            original_text = "" if row.tag_id in empty else None
        tie = TieData(
            id=row.tag_id,
            type=_tie_type(row.tag_type),
            attributes=_json_str_dict(row.attributes),
            attribute_data=row.attribute_data,
            position=row.position,
            order=row.tag_order,
            pair_id=row.pair_id or None,
            original_name=row.original_name or None,
            original_text=original_text,
        )
        (source_map if row.is_source else target_map)[row.tag_id] = tie
    return Tags(
        source_tag_map=source_map,
        target_tag_map=target_map,
        source_parts=_deserialize_parts(part_rows, True),
        target_parts=_deserialize_parts(part_rows, False),
    )


def _deserialize_plural(row: Any) -> Plural | None:
    extensions = _json_dict(row.extensions)
    present = _json_bool(extensions.get(PLURAL_PRESENT_KEY))
    if not present and not row.plural_variant and row.plural_count is None:
        if not row.plural_category:
            return None
    return Plural(
        variant=row.plural_variant,
        count=row.plural_count,
        category=_plural_category(row.plural_category) if row.plural_category else None,
        extensions=_json_str_dict(extensions.get(PLURAL_EXTENSIONS_KEY)),
    )


def _deserialize_meta(row: Any) -> Meta:
    payload = _json_dict(_json_dict(row.extensions).get(META_KEY))
    return Meta(
        usage_count=row.usage_count
        if row.usage_count != 0
        else _json_int(payload.get("usage_count")),
        last_used=_json_str_or_none(payload.get("last_used")),
        first_used=_json_str_or_none(payload.get("first_used")),
        created=_json_str_or_none(payload.get("created")),
        updated=_json_str_or_none(payload.get("updated")),
        max_length=_json_int(payload.get("max_length")),
        min_length=_json_int(payload.get("min_length")),
        extensions=_json_str_dict(payload.get("extensions")),
    )


def _deserialize_comments(rows: list[Any]) -> list[Comment]:
    comments = []
    for row in rows:
        origin = None
        if row.system or row.project or row.creator_id:
            origin = Origin(
                system=row.system or None,
                project=row.project or None,
                creator_id=row.creator_id or None,
            )
        comments.append(
            Comment(
                context=row.context,
                timestamp=row.timestamp or None,
                origin=origin,
                context_key=row.context_key or None,
                extensions=_json_str_dict(row.extensions),
            )
        )
    return comments


def _deserialize_context(source: str, extensions: Any, key: str) -> AdjacentContext | None:
    payload = _json_dict(_json_dict(extensions).get(key))
    if not source and not payload:
        return None
    return AdjacentContext(
        unit_id=_json_str_or_none(payload.get("unit_id")),
        source=source or None,
        target=_json_str_or_none(payload.get("target")),
        extensions=_json_str_dict(payload.get("extensions")),
    )


def _deserialize_data_extensions(extensions: Any, project: str, domain: str) -> dict[str, str]:
    out = {
        key: _json_str(value)
        for key, value in _json_dict(extensions).items()
        if key not in _RESERVED_KEYS
    }
    if project:
        out["project"] = project
    if domain:
        out["domain"] = domain
    return out


def deserialize_unit(children: UnitWithChildren) -> tuple[str, Data]:
    """The unit key and the unit rebuilt from one stored row and its child rows."""
    if not isinstance(children, UnitWithChildren):
        raise TypeError(f"children must be UnitWithChildren, not {type(children).__name__}")
    row = children.unit
    tags = _deserialize_tags(children.tags, children.parts, row.extensions)
    data = Data(
        source=row.source_text,
        target=row.target_text,
        plural=_deserialize_plural(row),
        tags=tags,
        meta=_deserialize_meta(row),
        status=_translation_status(row.status),
        comments=_deserialize_comments(children.comments),
        previous_context=_deserialize_context(
            row.previous_source, row.extensions, PREVIOUS_CONTEXT_KEY
        ),
        next_context=_deserialize_context(row.next_source, row.extensions, NEXT_CONTEXT_KEY),
        extensions=_deserialize_data_extensions(row.extensions, row.project, row.domain),
    )
    return row.unit_key, data
