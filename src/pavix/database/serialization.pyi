# Written from pavix/database/serialization.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.db.models import CommentFetchRow as CommentFetchRow
from pavix.db.models import CommentInsertRow as CommentInsertRow
from pavix.db.models import JsonDict as JsonDict
from pavix.db.models import JsonScalar as JsonScalar
from pavix.db.models import JsonValue as JsonValue
from pavix.db.models import PartFetchRow as PartFetchRow
from pavix.db.models import PartInsertRow as PartInsertRow
from pavix.db.models import SerializedUnit as SerializedUnit
from pavix.db.models import TagFetchRow as TagFetchRow
from pavix.db.models import TagInsertRow as TagInsertRow
from pavix.db.models import UnitFetchRow as UnitFetchRow
from pavix.db.models import UnitInsertRow as UnitInsertRow
from pavix.db.models import UnitWithChildren as UnitWithChildren
from pavix.db.serialization import deserialize_unit as deserialize_unit
from pavix.db.serialization import iter_serialized_units as iter_serialized_units
from pavix.db.serialization import serialize_unit as serialize_unit

__all__ = [
    "CommentFetchRow",
    "CommentInsertRow",
    "JsonDict",
    "JsonScalar",
    "JsonValue",
    "PartFetchRow",
    "PartInsertRow",
    "SerializedUnit",
    "TagFetchRow",
    "TagInsertRow",
    "UnitFetchRow",
    "UnitInsertRow",
    "UnitWithChildren",
    "deserialize_unit",
    "iter_serialized_units",
    "serialize_unit",
]
