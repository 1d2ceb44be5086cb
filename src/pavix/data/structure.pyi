# Written from pavix/data/structure.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from typing import Literal, Self, TypeAlias, final

from pavix.compat import StrEnum as StrEnum
from pavix.data._dispatchers import ExportProxy as ExportProxy
from pavix.data._dispatchers import RegenProxy as RegenProxy
from pavix.data.interchange_types import StringMode

SegmentPart: TypeAlias = TextPart | CodePart

class TranslationStatus(StrEnum):
    NEW = "new"
    DRAFT = "draft"
    TRANSLATED = "translated"
    REVIEWED = "reviewed"
    APPROVED = "approved"
    REJECTED = "rejected"
    UNKNOWN = "unknown"

class PluralCategory(StrEnum):
    GENERIC = "generic"
    ZERO = "zero"
    ONE = "one"
    TWO = "two"
    FEW = "few"
    MANY = "many"
    OTHER = "other"

@final
class Plural:
    variant: str
    count: int | None
    category: PluralCategory | None
    extensions: dict
    __match_args__ = ("variant", "count", "category", "extensions")
    def __new__(
        cls,
        variant: str,
        count: int | None = None,
        category: PluralCategory | None = None,
        extensions: dict = ...,
    ) -> Self: ...

@final
class Meta:
    usage_count: int | None
    last_used: str | None
    first_used: str | None
    created: str | None
    updated: str | None
    max_length: int | None
    min_length: int | None
    extensions: dict
    __match_args__ = (
        "usage_count",
        "last_used",
        "first_used",
        "created",
        "updated",
        "max_length",
        "min_length",
        "extensions",
    )
    def __new__(
        cls,
        usage_count: int | None = None,
        last_used: str | None = None,
        first_used: str | None = None,
        created: str | None = None,
        updated: str | None = None,
        max_length: int | None = None,
        min_length: int | None = None,
        extensions: dict = ...,
    ) -> Self: ...

@final
class Origin:
    system: str | None
    project: str | None
    creator_id: str | None
    extensions: dict
    __match_args__ = ("system", "project", "creator_id", "extensions")
    def __new__(
        cls,
        system: str | None = None,
        project: str | None = None,
        creator_id: str | None = None,
        extensions: dict = ...,
    ) -> Self: ...

@final
class Comment:
    context: str
    timestamp: str | None
    origin: Origin | None
    context_key: str | None
    extensions: dict
    __match_args__ = ("context", "timestamp", "origin", "context_key", "extensions")
    def __new__(
        cls,
        context: str,
        timestamp: str | None = None,
        origin: Origin | None = None,
        context_key: str | None = None,
        extensions: dict = ...,
    ) -> Self: ...

@final
class TextPart:
    value: str
    __match_args__ = ("value",)
    def __new__(cls, value: str) -> Self: ...

@final
class CodePart:
    ref: str
    __match_args__ = ("ref",)
    def __new__(cls, ref: str) -> Self: ...

@final
class Tags:
    source_tag_map: dict
    target_tag_map: dict
    source_parts: list
    target_parts: list
    __match_args__ = ("source_tag_map", "target_tag_map", "source_parts", "target_parts")
    def __new__(
        cls,
        source_tag_map: dict = ...,
        target_tag_map: dict = ...,
        source_parts: list = ...,
        target_parts: list = ...,
    ) -> Self: ...

@final
class TargetTags:
    tag_map: dict
    parts: list
    __match_args__ = ("tag_map", "parts")
    def __new__(cls, tag_map: dict = ..., parts: list = ...) -> Self: ...

@final
class TargetData:
    text: str | None
    @property
    def status(self) -> TranslationStatus: ...
    @status.setter
    def status(
        self,
        value: TranslationStatus
        | Literal["new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"],
    ) -> None: ...
    tags: TargetTags | None
    plural: Plural | None
    meta: Meta
    comments: list[Comment]
    extensions: dict
    __match_args__ = ("text", "status", "tags", "plural", "meta", "comments", "extensions")
    def __new__(
        cls,
        text: str | None = None,
        status: TranslationStatus
        | Literal[
            "new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"
        ] = TranslationStatus.UNKNOWN,
        tags: TargetTags | None = None,
        plural: Plural | None = None,
        meta: Meta = ...,
        comments: list[Comment] = ...,
        extensions: dict = ...,
    ) -> Self: ...

@final
class AdjacentContext:
    unit_id: str | None
    source: str | None
    target: str | None
    extensions: dict
    __match_args__ = ("unit_id", "source", "target", "extensions")
    def __new__(
        cls,
        unit_id: str | None = None,
        source: str | None = None,
        target: str | None = None,
        extensions: dict = ...,
    ) -> Self: ...

@final
class Data:
    source: str
    target: str | None
    targets: dict[str, TargetData]
    plural: Plural | None
    tags: Tags | None
    meta: Meta
    @property
    def status(self) -> TranslationStatus: ...
    @status.setter
    def status(
        self,
        value: TranslationStatus
        | Literal["new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"],
    ) -> None: ...
    comments: list[Comment]
    previous_context: AdjacentContext | None
    next_context: AdjacentContext | None
    extensions: dict
    __match_args__ = (
        "source",
        "target",
        "targets",
        "plural",
        "tags",
        "meta",
        "status",
        "comments",
        "previous_context",
        "next_context",
        "extensions",
    )
    def __new__(
        cls,
        source: str,
        target: str | None = None,
        targets: dict[str, TargetData] = ...,
        plural: Plural | None = None,
        tags: Tags | None = None,
        meta: Meta = ...,
        status: TranslationStatus
        | Literal[
            "new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"
        ] = TranslationStatus.UNKNOWN,
        comments: list[Comment] = ...,
        previous_context: AdjacentContext | None = None,
        next_context: AdjacentContext | None = None,
        extensions: dict = ...,
    ) -> Self: ...

@final
class BaseStructure:
    source_locale: str
    target_locale: str | None
    data: dict[str, Data]
    target_locales: tuple
    format_version: str
    export_origin: str
    export_timestamp: str
    source_language: str | None
    target_language: str | None
    target_languages: tuple
    extensions: dict
    __match_args__ = (
        "source_locale",
        "target_locale",
        "data",
        "target_locales",
        "format_version",
        "export_origin",
        "export_timestamp",
        "source_language",
        "target_language",
        "target_languages",
        "extensions",
    )
    def __new__(
        cls,
        source_locale: str,
        target_locale: str | None,
        data: dict[str, Data],
        target_locales: tuple = ...,
        format_version: str = "0.1",
        export_origin: str = "",
        export_timestamp: str = "",
        source_language: str | None = None,
        target_language: str | None = None,
        target_languages: tuple = ...,
        extensions: dict = ...,
    ) -> Self: ...
    def to_dict(
        self,
        source_language="",
        target_language="",
        domain="",
        *,
        fields=...,
        strings=StringMode.SANITIZED,
    ): ...
    def split_targets(self, target_locales=..., *, include_missing=True): ...
    @property
    def export(self) -> ExportProxy: ...
    @property
    def regen(self) -> RegenProxy: ...

@final
class StreamingStructure:
    source_locale: str
    target_locale: str | None
    items: Iterable[tuple[str, Data]]
    target_locales: tuple
    format_version: str
    export_origin: str
    export_timestamp: str
    source_language: str | None
    target_language: str | None
    target_languages: tuple
    extensions: dict
    __match_args__ = (
        "source_locale",
        "target_locale",
        "items",
        "target_locales",
        "format_version",
        "export_origin",
        "export_timestamp",
        "source_language",
        "target_language",
        "target_languages",
        "extensions",
    )
    def __new__(
        cls,
        source_locale: str,
        target_locale: str | None,
        items: Iterable[tuple[str, Data]],
        target_locales: tuple = ...,
        format_version: str = "0.1",
        export_origin: str = "",
        export_timestamp: str = "",
        source_language: str | None = None,
        target_language: str | None = None,
        target_languages: tuple = ...,
        extensions: dict = ...,
    ) -> Self: ...
    def to_dict(
        self,
        source_language="",
        target_language="",
        domain="",
        *,
        fields=...,
        strings=StringMode.SANITIZED,
    ): ...
    def split_targets(self, target_locales=..., *, include_missing=True): ...
    @property
    def export(self) -> ExportProxy: ...
    @property
    def regen(self) -> RegenProxy: ...

@final
class ConversionStats:
    units_read: int
    units_written: int
    input_bytes: int
    output_bytes: int
    seconds: float
    __match_args__ = ("units_read", "units_written", "input_bytes", "output_bytes", "seconds")
    def __new__(
        cls,
        units_read: int,
        units_written: int,
        input_bytes: int,
        output_bytes: int,
        seconds: float,
    ) -> Self: ...
