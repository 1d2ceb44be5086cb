# Written from pavix/database/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.database.schema import DATABASE_SCHEMA_VERSION as DATABASE_SCHEMA_VERSION
from pavix.database.schema import database_schema_statements as database_schema_statements
from pavix.db.connection import connect as connect
from pavix.db.connection import connect_sync as connect_sync
from pavix.db.models import CommentFetchRow as CommentFetchRow
from pavix.db.models import CommentInsertRow as CommentInsertRow
from pavix.db.models import JsonDict as JsonDict
from pavix.db.models import JsonScalar as JsonScalar
from pavix.db.models import JsonValue as JsonValue
from pavix.db.models import LoadStats as LoadStats
from pavix.db.models import MatchInput as MatchInput
from pavix.db.models import MatchRow as MatchRow
from pavix.db.models import PartFetchRow as PartFetchRow
from pavix.db.models import PartInsertRow as PartInsertRow
from pavix.db.models import SerializedUnit as SerializedUnit
from pavix.db.models import TagFetchRow as TagFetchRow
from pavix.db.models import TagInsertRow as TagInsertRow
from pavix.db.models import UnitFetchRow as UnitFetchRow
from pavix.db.models import UnitInsertRow as UnitInsertRow
from pavix.db.models import UnitWithChildren as UnitWithChildren
from pavix.db.operations import TranslationMemory as TranslationMemory
from pavix.db.operations import TranslationMemoryStream as TranslationMemoryStream
from pavix.db.serialization import deserialize_unit as deserialize_unit
from pavix.db.serialization import iter_serialized_units as iter_serialized_units
from pavix.db.serialization import serialize_unit as serialize_unit

__all__ = [
    "DATABASE_SCHEMA_VERSION",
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
    "TranslationMemory",
    "TranslationMemoryStream",
    "UnitFetchRow",
    "UnitInsertRow",
    "UnitWithChildren",
    "connect",
    "connect_sync",
    "database_schema_statements",
    "deserialize_unit",
    "iter_serialized_units",
    "serialize_unit",
]
