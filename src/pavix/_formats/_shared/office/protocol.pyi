# Written from pavix/_formats/_shared/office/protocol.py by scripts/generate_stubs.py.
# Do not edit.

from _struct import Struct

from pavix.office.protocol import FrameType as FrameType
from pavix.office.protocol import ProtocolFrame as ProtocolFrame
from pavix.office.protocol import data_to_unit_payload as data_to_unit_payload
from pavix.office.protocol import decode_frame as decode_frame
from pavix.office.protocol import encode_frame as encode_frame
from pavix.office.protocol import target_tags_from_data as target_tags_from_data
from pavix.office.protocol import unit_payload_to_data as unit_payload_to_data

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
