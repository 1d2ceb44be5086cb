"""The office worker's wire format: frames and unit payloads.

A frame is a 32-byte header (magic "PXO1", protocol major and minor, frame type, flags, the
request's UUID and the payload length, all big-endian) followed by a compact UTF-8 JSON
object. Packing and checking the header is native.
"""

from __future__ import annotations

import dataclasses
import struct
import uuid
from typing import Any

from pavix._formats._shared.office.runtime import PROTOCOL_MAJOR, PROTOCOL_MINOR
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import Data, Tags, TargetTags, TextPart, TranslationStatus
from pavix.pavixcore import office_worker as _native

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

MAGIC = b"PXO1"
HEADER = struct.Struct(">4sHHHH16sI")
_DEFAULT_MAX_FRAME_BYTES = 16777216


class FrameType:
    """The frame type numbers; a frame's type is a plain integer."""

    HELLO = 1
    READY = 2
    EXTRACT_REQUEST = 3
    REINSERT_REQUEST = 4
    TRANSLATION_UNIT = 5
    TRANSLATION_END = 6
    CANCEL = 7
    DOCUMENT_START = 16
    UNIT = 17
    WARNING = 18
    PROGRESS = 19
    RESULT = 20
    ERROR = 21
    DONE = 22


@dataclasses.dataclass(frozen=True)
class ProtocolFrame:
    """One frame: its type, its request's id, its JSON object and its header fields."""

    frame_type: int
    request_id: uuid.UUID
    payload: dict[str, Any]
    required: bool = True
    major: int = PROTOCOL_MAJOR
    minor: int = PROTOCOL_MINOR


def encode_frame(frame: ProtocolFrame, max_frame_bytes: int = _DEFAULT_MAX_FRAME_BYTES) -> bytes:
    """The frame's header followed by its payload, ready to be written."""
    return _native.encode_frame(frame, max_frame_bytes)


def decode_frame(data: bytes, max_frame_bytes: int = _DEFAULT_MAX_FRAME_BYTES) -> ProtocolFrame:
    """The frame held by ``data`` (exactly one whole frame)."""
    return _native.decode_frame(data, max_frame_bytes)


def _text(value: Any) -> str:
    return value if isinstance(value, str) else str(value)


def data_to_unit_payload(unit_id: str, data: Data, target_locale: str | None = None) -> dict:
    """The TRANSLATION_UNIT payload of one translation."""
    target = data.target
    if target_locale and target_locale in data.targets:
        target = data.targets[target_locale].text
    return {
        "required": {
            "unit_id": unit_id,
            "source": data.source,
            "target": target if isinstance(target, str) and target else "",
        },
        "optional": {"target_locale": target_locale, "extensions": data.extensions},
    }


def unit_payload_to_data(payload: dict) -> tuple[str, Data]:
    """The unit id and unit of a UNIT payload."""
    required = payload.get("required")
    if not isinstance(required, dict):
        raise make_error(ErrorCode.office_unit_payload_missing_required_fields)
    optional = payload.get("optional", {})
    if not isinstance(optional, dict):
        optional = {}
    unit_id = _text(required.get("unit_id", ""))
    source = _text(required.get("source", ""))
    target = required.get("target")
    target = None if target is None else _text(target)
    status = TranslationStatus(_text(required.get("status", "unknown")))
    extensions: dict[str, str] = {}
    members = optional.get("extensions")
    if isinstance(members, dict):
        for key, value in members.items():
            extensions[_text(key)] = _text(value)
    tags = Tags(source_parts=[TextPart(source)]) if source else None
    return unit_id, Data(
        source=source, target=target, tags=tags, status=status, extensions=extensions
    )


def target_tags_from_data(data: Data, target_locale: str | None) -> TargetTags | None:
    """The unit's target inline tags for the locale, or its legacy target tags."""
    if target_locale and target_locale in data.targets:
        return data.targets[target_locale].tags
    if data.tags is None or not data.tags.target_parts:
        return None
    return TargetTags(tag_map=data.tags.target_tag_map, parts=data.tags.target_parts)


# Named, printed and pickled under the public path they have always had.
public_home(
    "pavix.office.protocol",
    FrameType,
    ProtocolFrame,
    data_to_unit_payload,
    decode_frame,
    encode_frame,
    target_tags_from_data,
    unit_payload_to_data,
)
