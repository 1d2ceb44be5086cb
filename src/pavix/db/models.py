"""Row records of the translation memory: staged rows, rows read back, load statistics."""

from typing import NotRequired, TypeAlias, TypedDict

from pavix.pavixcore import records as _records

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
JsonValue: TypeAlias = JsonScalar | list["JsonValue"] | dict[str, "JsonValue"]
JsonDict: TypeAlias = dict[str, JsonValue]

LoadStats = _records.build(__name__, globals(), "LoadStats")
UnitInsertRow = _records.build(__name__, globals(), "UnitInsertRow")
TagInsertRow = _records.build(__name__, globals(), "TagInsertRow")
PartInsertRow = _records.build(__name__, globals(), "PartInsertRow")
CommentInsertRow = _records.build(__name__, globals(), "CommentInsertRow")
SerializedUnit = _records.build(__name__, globals(), "SerializedUnit")
MatchRow = _records.build(__name__, globals(), "MatchRow")
UnitFetchRow = _records.build(__name__, globals(), "UnitFetchRow")
TagFetchRow = _records.build(__name__, globals(), "TagFetchRow")
PartFetchRow = _records.build(__name__, globals(), "PartFetchRow")
CommentFetchRow = _records.build(__name__, globals(), "CommentFetchRow")
UnitWithChildren = _records.build(__name__, globals(), "UnitWithChildren")


class MatchInput(TypedDict):
    """One query of a batch match; absent context texts count as ''."""

    source: str
    source_locale: str
    target_locale: str
    previous_source: NotRequired[str]
    next_source: NotRequired[str]
