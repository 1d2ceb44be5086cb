# Written from pavix/office/protocol.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.protocol import HEADER as HEADER
from pavix._formats._shared.office.protocol import MAGIC as MAGIC
from pavix._formats._shared.office.protocol import FrameType as FrameType
from pavix._formats._shared.office.protocol import ProtocolFrame as ProtocolFrame
from pavix._formats._shared.office.protocol import data_to_unit_payload as data_to_unit_payload
from pavix._formats._shared.office.protocol import decode_frame as decode_frame
from pavix._formats._shared.office.protocol import encode_frame as encode_frame
from pavix._formats._shared.office.protocol import target_tags_from_data as target_tags_from_data
from pavix._formats._shared.office.protocol import unit_payload_to_data as unit_payload_to_data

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
