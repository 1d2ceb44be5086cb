"""Worker frames on the wire and the unit payloads they carry, checked against frames packed
with the standard struct and json modules."""

from __future__ import annotations

import json
import struct
import uuid

import pytest

from pavix.data.structure import Data, Tags, TargetData, TargetTags, TextPart, TranslationStatus
from pavix.office import OfficeProtocolError
from pavix.office.protocol import (
    FrameType,
    ProtocolFrame,
    data_to_unit_payload,
    decode_frame,
    encode_frame,
    target_tags_from_data,
    unit_payload_to_data,
)

RID = uuid.UUID("12345678-1234-4234-8234-123456789abc")


def packed(payload: bytes, *, magic=b"PXO1", major=1, minor=0, kind=17, flags=1, length=None):
    size = len(payload) if length is None else length
    return struct.pack(">4sHHHH16sI", magic, major, minor, kind, flags, RID.bytes, size) + payload


def test_encoding_is_the_header_then_compact_json_in_insertion_order():
    payload = {"required": {"z": 1, "a": "Grüße ✓"}, "optional": {"debug": False}}
    text = json.dumps(payload, ensure_ascii=False, separators=(",", ":")).encode()
    data = encode_frame(ProtocolFrame(FrameType.UNIT, RID, payload))
    assert data == packed(text)
    # Non-ASCII text is counted in bytes, not characters.
    assert struct.unpack(">I", data[28:32])[0] == len(text) > len(text.decode())
    assert decode_frame(data) == ProtocolFrame(FrameType.UNIT, RID, payload)


def test_hello_prefix_and_translation_end_size():
    hello = encode_frame(ProtocolFrame(FrameType.HELLO, RID, {}))
    assert hello[:12] == bytes.fromhex("50584F31000100000001 0001".replace(" ", ""))
    end = encode_frame(ProtocolFrame(FrameType.TRANSLATION_END, RID, {"required": {}}))
    assert len(end) == 47 and end[28:32] == b"\x00\x00\x00\x0f"


@pytest.mark.parametrize(
    ("data", "message"),
    [
        (b"", "Office protocol frame is truncated"),
        (packed(b"{}")[:31], "Office protocol frame is truncated"),
        (packed(b"{}", magic=b"PXO2", major=2), "Invalid Office protocol frame magic"),
        (packed(b"{}", major=2), "Unsupported Office protocol major version: 2"),
        (packed(b"{}", length=11), "Office protocol frame exceeds max_frame_bytes"),
        (packed(b"{}", length=3), "Office protocol payload length mismatch"),
        (packed(b"{}") + b" ", "Office protocol payload length mismatch"),
        (packed(b"[]"), "Office protocol payload must be an object"),
        (packed(b'"x"'), "Office protocol payload must be an object"),
        (packed(b"7"), "Office protocol payload must be an object"),
    ],
)
def test_decoding_refuses(data, message):
    with pytest.raises(OfficeProtocolError) as caught:
        decode_frame(data, 10)
    assert str(caught.value) == message


@pytest.mark.parametrize("payload", [b"", b"\xff{}", b"{"])
def test_undecodable_payloads_pass_the_decoders_own_value_error(payload):
    with pytest.raises(ValueError) as caught:
        decode_frame(packed(payload))
    assert not isinstance(caught.value, OfficeProtocolError)


def test_the_frame_limit_is_inclusive_on_both_sides():
    payload = {"k": "x" * 10}  # {"k":"xxxxxxxxxx"} is 18 bytes
    assert len(encode_frame(ProtocolFrame(5, RID, payload), 18)) == 32 + 18
    assert decode_frame(encode_frame(ProtocolFrame(5, RID, payload)), 18).payload == payload
    with pytest.raises(OfficeProtocolError, match="exceeds max_frame_bytes"):
        encode_frame(ProtocolFrame(5, RID, payload), 17)
    with pytest.raises(OfficeProtocolError, match="exceeds max_frame_bytes"):
        decode_frame(encode_frame(ProtocolFrame(5, RID, payload)), 17)


@pytest.mark.parametrize(
    ("flags", "minor", "required"), [(0xFFFE, 7, False), (1, 0, True), (0, 3, False)]
)
def test_flags_and_minor_version_are_kept(flags, minor, required):
    frame = decode_frame(packed(b"{}", flags=flags, minor=minor, kind=99))
    assert (frame.frame_type, frame.required, frame.major, frame.minor) == (99, required, 1, minor)
    assert frame.request_id == RID and frame.payload == {}


def test_encoding_a_frame_that_is_not_required_clears_the_flag():
    data = encode_frame(ProtocolFrame(6, RID, {}, required=False))
    assert data[10:12] == b"\x00\x00"


def test_a_value_json_cannot_hold_is_the_writers_type_error():
    with pytest.raises(TypeError):
        encode_frame(ProtocolFrame(5, RID, {"x": object()}))


# ---- unit payloads -----------------------------------------------------------------------


def unit(**fields):
    return Data(source="Hello", target="legacy", **fields)


@pytest.mark.parametrize(
    ("data", "locale", "target"),
    [
        (unit(targets={"de": TargetData(text="Hallo")}), "de", "Hallo"),
        (unit(targets={"de": TargetData(text="Hallo")}), "fr", "legacy"),
        (unit(targets={"de": TargetData(text="Hallo")}), None, "legacy"),
        (unit(targets={"": TargetData(text="empty locale")}), "", "legacy"),
        (unit(targets={"de": TargetData(text=None)}), "de", ""),
        (Data(source="Hello", target=""), None, ""),
        (Data(source="Hello"), None, ""),
    ],
)
def test_translation_payload_picks_the_locale_target(data, locale, target):
    payload = data_to_unit_payload("u1", data, locale)
    assert json.dumps(payload) == json.dumps(
        {
            "required": {"unit_id": "u1", "source": "Hello", "target": target},
            "optional": {"target_locale": locale, "extensions": data.extensions},
        }
    )


@pytest.mark.parametrize(
    ("payload", "unit_id", "source", "target", "status", "extensions"),
    [
        ({"required": {}}, "", "", None, TranslationStatus.UNKNOWN, {}),
        (
            {"required": {"unit_id": "a", "source": "S", "target": None}},
            "a",
            "S",
            None,
            "unknown",
            {},
        ),
        ({"required": {"unit_id": 7, "status": "translated"}}, "7", "", None, "translated", {}),
        ({"required": {"target": "T"}, "optional": []}, "", "", "T", "unknown", {}),
        ({"required": {}, "optional": {"extensions": "x"}}, "", "", None, "unknown", {}),
        (
            {"required": {}, "optional": {"extensions": {"n": 1, "s": "v"}}},
            "",
            "",
            None,
            "unknown",
            {"n": "1", "s": "v"},
        ),
    ],
)
def test_unit_payload_reading(payload, unit_id, source, target, status, extensions):
    got_id, data = unit_payload_to_data(payload)
    assert (got_id, data.source, data.target, data.status, data.extensions) == (
        unit_id,
        source,
        target,
        status,
        extensions,
    )
    assert data.tags == (Tags(source_parts=[TextPart(source)]) if source else None)


@pytest.mark.parametrize("payload", [{"required": []}, {}, {"optional": {}}])
def test_unit_payload_without_required_object_is_refused(payload):
    with pytest.raises(
        OfficeProtocolError, match="^Office unit payload is missing required fields$"
    ):
        unit_payload_to_data(payload)


def test_unknown_status_is_the_enumerations_value_error():
    with pytest.raises(ValueError) as caught:
        unit_payload_to_data({"required": {"status": "nonsense"}})
    assert not isinstance(caught.value, OfficeProtocolError)


def test_target_tags():
    own = TargetTags(tag_map={}, parts=[TextPart("de")])
    tagged = Data(
        source="s",
        tags=Tags(target_tag_map={"1": "x"}, target_parts=[TextPart("t")]),
        targets={"de": TargetData(text="x", tags=own), "fr": TargetData(text="y")},
    )
    assert target_tags_from_data(tagged, "de") is own
    assert target_tags_from_data(tagged, "fr") is None
    legacy = target_tags_from_data(tagged, "it")
    assert (legacy.tag_map, legacy.parts) == ({"1": "x"}, [TextPart("t")])
    assert target_tags_from_data(Data(source="s", tags=Tags()), None) is None
    assert target_tags_from_data(Data(source="s"), None) is None
