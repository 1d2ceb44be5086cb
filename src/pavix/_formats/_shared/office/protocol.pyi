# Written from pavix/_formats/_shared/office/protocol.py by scripts/generate_stubs.py.
# Do not edit.

from _struct import Struct
from dataclasses import dataclass
from typing import Any
from uuid import UUID

from pavix.data.structure import Data, TargetTags

__all__ = [
    "HEADER",
    "MAGIC",
    "FrameType",
    "ProtocolFrame",
    "data_to_unit_payload",
    "decode_frame",
    "encode_frame",
    "target_tags_from_data",
    "unit_payload_to_data",
]

HEADER: Struct

MAGIC: bytes

class FrameType:
    HELLO: int
    READY: int
    EXTRACT_REQUEST: int
    REINSERT_REQUEST: int
    TRANSLATION_UNIT: int
    TRANSLATION_END: int
    CANCEL: int
    DOCUMENT_START: int
    UNIT: int
    WARNING: int
    PROGRESS: int
    RESULT: int
    ERROR: int
    DONE: int

@dataclass(frozen=True)
class ProtocolFrame:
    frame_type: int
    request_id: UUID
    payload: dict[str, Any]
    required: bool = ...
    major: int = ...
    minor: int = ...

def data_to_unit_payload(unit_id: str, data: Data, target_locale: str | None = None) -> dict: ...
def decode_frame(data: bytes, max_frame_bytes: int = 16777216) -> ProtocolFrame: ...
def encode_frame(frame: ProtocolFrame, max_frame_bytes: int = 16777216) -> bytes: ...
def target_tags_from_data(data: Data, target_locale: str | None) -> TargetTags | None: ...
def unit_payload_to_data(payload: dict) -> tuple[str, Data]: ...
