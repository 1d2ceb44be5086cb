# Written from pavix/db/models.py by scripts/generate_stubs.py.
# Do not edit.

from typing import NotRequired, Self, TypeAlias, TypedDict, final

__all__ = [
    "CommentFetchRow",
    "CommentInsertRow",
    "JsonDict",
    "JsonScalar",
    "JsonValue",
    "LoadStats",
    "MatchInput",
    "MatchRow",
    "PartFetchRow",
    "PartInsertRow",
    "SerializedUnit",
    "TagFetchRow",
    "TagInsertRow",
    "UnitFetchRow",
    "UnitInsertRow",
    "UnitWithChildren",
]

JsonScalar: TypeAlias = str | int | float | bool | None
JsonValue: TypeAlias = str | int | float | bool | None | list[JsonValue] | dict[str, JsonValue]
JsonDict: TypeAlias = dict[str, JsonValue]

@final
class CommentFetchRow:
    unit_id: str
    source_locale: str
    context: str
    timestamp: str
    context_key: str
    system: str
    project: str
    creator_id: str
    extensions: dict
    __match_args__ = (
        "unit_id",
        "source_locale",
        "context",
        "timestamp",
        "context_key",
        "system",
        "project",
        "creator_id",
        "extensions",
    )
    def __new__(
        cls,
        unit_id: str,
        source_locale: str,
        context: str,
        timestamp: str,
        context_key: str,
        system: str,
        project: str,
        creator_id: str,
        extensions: dict,
    ) -> Self: ...

@final
class CommentInsertRow:
    load_id: str
    source_locale: str
    context: str
    timestamp: str
    context_key: str
    system: str
    project: str
    creator_id: str
    extensions: dict
    __match_args__ = (
        "load_id",
        "source_locale",
        "context",
        "timestamp",
        "context_key",
        "system",
        "project",
        "creator_id",
        "extensions",
    )
    def __new__(
        cls,
        load_id: str,
        source_locale: str,
        context: str,
        timestamp: str,
        context_key: str,
        system: str,
        project: str,
        creator_id: str,
        extensions: dict,
    ) -> Self: ...

@final
class LoadStats:
    units_read: int
    units_written: int
    seconds: float
    __match_args__ = ("units_read", "units_written", "seconds")
    def __new__(cls, units_read: int, units_written: int, seconds: float) -> Self: ...

class MatchInput(TypedDict):
    source: str
    source_locale: str
    target_locale: str
    previous_source: NotRequired[str]
    next_source: NotRequired[str]

@final
class MatchRow:
    id: str
    unit_key: str
    source_text: str
    target_text: str
    status: str
    previous_source: str
    next_source: str
    score: float
    kind: str
    source_match_text: str
    placeholder_signature: str
    __match_args__ = (
        "id",
        "unit_key",
        "source_text",
        "target_text",
        "status",
        "previous_source",
        "next_source",
        "score",
        "kind",
        "source_match_text",
        "placeholder_signature",
    )
    def __new__(
        cls,
        id: str,
        unit_key: str,
        source_text: str,
        target_text: str,
        status: str,
        previous_source: str,
        next_source: str,
        score: float,
        kind: str,
        source_match_text: str = "",
        placeholder_signature: str = "",
    ) -> Self: ...

@final
class PartFetchRow:
    unit_id: str
    source_locale: str
    is_source: bool
    position: int
    part_type: str
    value: str
    __match_args__ = ("unit_id", "source_locale", "is_source", "position", "part_type", "value")
    def __new__(
        cls,
        unit_id: str,
        source_locale: str,
        is_source: bool,
        position: int,
        part_type: str,
        value: str,
    ) -> Self: ...

@final
class PartInsertRow:
    load_id: str
    source_locale: str
    is_source: bool
    position: int
    part_type: str
    value: str
    __match_args__ = ("load_id", "source_locale", "is_source", "position", "part_type", "value")
    def __new__(
        cls,
        load_id: str,
        source_locale: str,
        is_source: bool,
        position: int,
        part_type: str,
        value: str,
    ) -> Self: ...

@final
class SerializedUnit:
    unit: UnitInsertRow
    tags: list
    parts: list
    comments: list
    __match_args__ = ("unit", "tags", "parts", "comments")
    def __new__(cls, unit: UnitInsertRow, tags: list, parts: list, comments: list) -> Self: ...

@final
class TagFetchRow:
    unit_id: str
    source_locale: str
    tag_id: str
    tag_type: str
    position: int
    tag_order: int
    attribute_data: str
    pair_id: str
    original_name: str
    original_text: str
    attributes: dict
    is_source: bool
    __match_args__ = (
        "unit_id",
        "source_locale",
        "tag_id",
        "tag_type",
        "position",
        "tag_order",
        "attribute_data",
        "pair_id",
        "original_name",
        "original_text",
        "attributes",
        "is_source",
    )
    def __new__(
        cls,
        unit_id: str,
        source_locale: str,
        tag_id: str,
        tag_type: str,
        position: int,
        tag_order: int,
        attribute_data: str,
        pair_id: str,
        original_name: str,
        original_text: str,
        attributes: dict,
        is_source: bool,
    ) -> Self: ...

@final
class TagInsertRow:
    load_id: str
    source_locale: str
    tag_id: str
    tag_type: str
    position: int
    tag_order: int
    attribute_data: str
    pair_id: str
    original_name: str
    original_text: str
    attributes: dict
    is_source: bool
    __match_args__ = (
        "load_id",
        "source_locale",
        "tag_id",
        "tag_type",
        "position",
        "tag_order",
        "attribute_data",
        "pair_id",
        "original_name",
        "original_text",
        "attributes",
        "is_source",
    )
    def __new__(
        cls,
        load_id: str,
        source_locale: str,
        tag_id: str,
        tag_type: str,
        position: int,
        tag_order: int,
        attribute_data: str,
        pair_id: str,
        original_name: str,
        original_text: str,
        attributes: dict,
        is_source: bool,
    ) -> Self: ...

@final
class UnitFetchRow:
    id: str
    unit_key: str
    source_text: str
    target_text: str | None
    source_locale: str
    target_locale: str
    status: str
    previous_source: str
    next_source: str
    usage_count: int
    plural_variant: str
    plural_count: int | None
    plural_category: str
    extensions: dict
    project: str
    domain: str
    __match_args__ = (
        "id",
        "unit_key",
        "source_text",
        "target_text",
        "source_locale",
        "target_locale",
        "status",
        "previous_source",
        "next_source",
        "usage_count",
        "plural_variant",
        "plural_count",
        "plural_category",
        "extensions",
        "project",
        "domain",
    )
    def __new__(
        cls,
        id: str,
        unit_key: str,
        source_text: str,
        target_text: str | None,
        source_locale: str,
        target_locale: str,
        status: str,
        previous_source: str,
        next_source: str,
        usage_count: int,
        plural_variant: str,
        plural_count: int | None,
        plural_category: str,
        extensions: dict,
        project: str = "",
        domain: str = "",
    ) -> Self: ...

@final
class UnitInsertRow:
    load_id: str
    id: str
    unit_key: str
    source_text: str
    target_text: str | None
    source_locale: str
    target_locale: str
    status: str
    previous_source: str
    next_source: str
    project: str
    domain: str
    usage_count: int
    plural_variant: str
    plural_count: int | None
    plural_category: str
    extensions: dict
    source_match_text: str
    placeholder_signature: str
    placeholder_index_version: int
    __match_args__ = (
        "load_id",
        "id",
        "unit_key",
        "source_text",
        "target_text",
        "source_locale",
        "target_locale",
        "status",
        "previous_source",
        "next_source",
        "project",
        "domain",
        "usage_count",
        "plural_variant",
        "plural_count",
        "plural_category",
        "extensions",
        "source_match_text",
        "placeholder_signature",
        "placeholder_index_version",
    )
    def __new__(
        cls,
        load_id: str,
        id: str,
        unit_key: str,
        source_text: str,
        target_text: str | None,
        source_locale: str,
        target_locale: str,
        status: str,
        previous_source: str,
        next_source: str,
        project: str,
        domain: str,
        usage_count: int,
        plural_variant: str,
        plural_count: int | None,
        plural_category: str,
        extensions: dict = ...,
        source_match_text: str = "",
        placeholder_signature: str = "",
        placeholder_index_version: int = 0,
    ) -> Self: ...

@final
class UnitWithChildren:
    unit: UnitFetchRow
    tags: list
    parts: list
    comments: list
    __match_args__ = ("unit", "tags", "parts", "comments")
    def __new__(cls, unit: UnitFetchRow, tags: list, parts: list, comments: list) -> Self: ...
