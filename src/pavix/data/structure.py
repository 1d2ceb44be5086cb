"""The document model: units, targets, inline content, metadata and the documents."""

from pavix._enumeration import enumeration as _enumeration
from pavix.compat import StrEnum
from pavix.data import _dispatchers, _documents
from pavix.pavixcore import records as _records


@_enumeration(StrEnum)
class TranslationStatus:
    NEW = "new"
    DRAFT = "draft"
    TRANSLATED = "translated"
    REVIEWED = "reviewed"
    APPROVED = "approved"
    REJECTED = "rejected"
    UNKNOWN = "unknown"


@_enumeration(StrEnum)
class PluralCategory:
    GENERIC = "generic"
    ZERO = "zero"
    ONE = "one"
    TWO = "two"
    FEW = "few"
    MANY = "many"
    OTHER = "other"


def _record(name, extras=None):
    # Each class is complete before the next is built: later tables refer to earlier names.
    return _records.build(__name__, globals(), name, extras)


Plural = _record("Plural")
Meta = _record("Meta")
Origin = _record("Origin")
Comment = _record("Comment")
TextPart = _record("TextPart")
CodePart = _record("CodePart")
SegmentPart = TextPart | CodePart
Tags = _record("Tags")
TargetTags = _record("TargetTags")
TargetData = _record("TargetData")
AdjacentContext = _record("AdjacentContext")
Data = _record("Data")
ExportProxy = _dispatchers.ExportProxy
RegenProxy = _dispatchers.RegenProxy
BaseStructure = _record(
    "BaseStructure",
    _documents.document_methods(_documents.base_to_dict, _documents.base_split_targets),
)
StreamingStructure = _record(
    "StreamingStructure",
    _documents.document_methods(_documents.streaming_to_dict, _documents.streaming_split_targets),
)
# The classes a writer's document argument is one of, read by its check at the call.
_DOCUMENT_CLASSES = (BaseStructure, StreamingStructure)
ConversionStats = _record("ConversionStats")
