"""The payloads of the frames exchanged with the office worker: the requests' options and
fields, and the members read out of its replies and warnings."""

from __future__ import annotations

import os
import uuid
from collections.abc import Mapping
from typing import Any

from pavix._formats._shared.office.models import OfficeWarning
from pavix._formats._shared.office.options import OfficeExportOptions, OfficeImportOptions
from pavix._formats._shared.office.protocol import FrameType, ProtocolFrame, target_tags_from_data
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import Data


def _required(payload: dict) -> dict:
    required = payload.get("required")
    if not isinstance(required, dict):
        raise make_error(ErrorCode.office_worker_frame_missing_required_object)
    return required


def _error_message(payload: dict) -> str:
    required = payload.get("required")
    if isinstance(required, dict) and isinstance(required.get("message"), str):
        return required["message"]
    return error_text(ErrorCode.office_worker_failed)


def _optional_string(values: Mapping[str, Any], key: str) -> str | None:
    value = values.get(key)
    if value is None or isinstance(value, str):
        return value
    raise make_error(ErrorCode.office_worker_optional_field_not_string, key)


def _int_value(value: Any) -> int:
    if isinstance(value, int):
        return int(value)
    if isinstance(value, str):
        return int(value, 10)
    return 0


def _text_form(value: Any) -> str:
    return value if isinstance(value, str) else str(value)


def _extract_request(
    request_id: uuid.UUID,
    source_path: Any,
    file_format: str,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions,
) -> ProtocolFrame:
    return ProtocolFrame(
        FrameType.EXTRACT_REQUEST,
        request_id,
        {
            "required": {
                "format": file_format,
                "source_path": os.fspath(source_path),
                "source_locale": source_locale,
                "target_locale": target_locale,
                "options": _options_payload(options),
            }
        },
    )


def _options_payload(options: OfficeImportOptions) -> dict[str, Any]:
    payload: dict[str, Any] = {
        "max_frame_bytes": options.max_frame_bytes,
        "max_unit_bytes": options.max_unit_bytes,
        "max_zip_entries": options.max_zip_entries,
        "max_compressed_bytes": options.max_compressed_bytes,
        "max_uncompressed_bytes": options.max_uncompressed_bytes,
        "max_compression_ratio": float(options.max_compression_ratio),
        "max_text_unit_chars": options.max_text_unit_chars,
    }
    for flag in _INCLUDE_FLAGS:
        payload[flag] = bool(getattr(options, flag))
    if isinstance(options, OfficeExportOptions):
        payload["max_translation_units"] = options.max_translation_units
        payload["max_translation_bytes"] = options.max_translation_bytes
        payload["missing_translation_policy"] = str(options.missing_translation_policy.value)
        payload["extra_translation_policy"] = str(options.extra_translation_policy.value)
    return payload


_INCLUDE_FLAGS = (
    "include_headers_footers",
    "include_comments",
    "include_slides",
    "include_speaker_notes",
    "include_notes",
    "include_slide_masters",
    "include_slide_layouts",
    "include_notes_masters",
    "include_handout_masters",
    "include_master_layout_content",
    "include_alt_text",
    "include_charts",
    "include_diagrams",
    "include_document_metadata",
    "include_hidden_slides",
)


def _warning_from_payload(payload: dict) -> OfficeWarning:
    required = _required(payload)
    code, message = required.get("code"), required.get("message")
    if not isinstance(code, str) or not isinstance(message, str):
        raise make_error(ErrorCode.office_worker_warning_missing_code_message)
    optional = payload.get("optional")
    if optional is None:
        optional = {}
    elif not isinstance(optional, dict):
        raise make_error(ErrorCode.office_worker_warning_optional_value_not)
    members = optional.get("extensions")
    extensions: dict[str, str] = {}
    if isinstance(members, dict):
        for key, value in members.items():
            if not isinstance(value, str):
                raise make_error(ErrorCode.office_worker_warning_extension_not_string)
            extensions[key] = value
    elif members is not None:
        raise make_error(ErrorCode.office_worker_warning_extensions_value_not)
    unit_id = _optional_string(optional, "unit_id")
    part = _optional_string(optional, "part")
    return OfficeWarning(code, message, unit_id, part, extensions)


def _validate_translation_limits(options: OfficeExportOptions) -> None:
    for name in ("max_text_unit_chars", "max_translation_units", "max_translation_bytes"):
        if getattr(options, name) < 1:
            raise make_error(ErrorCode.office_limit_below_one, name)


def _translation_text(data: Data, target_locale: str | None) -> str:
    if target_locale and target_locale in data.targets:
        text = data.targets[target_locale].text
    else:
        text = data.target
    return text if text is not None else ""


def _translation_size(unit_id: str, source: str, target: str) -> int:
    return len(unit_id.encode()) + len(source.encode()) + len(target.encode())


def _places_codes(data: Data, target_locale: str | None) -> bool:
    """Whether the unit holds inline codes (a paragraph's fields and links, read by the built-in
    reader) in its source or its translation: the worker's payload carries text alone, so the
    worker could only drop them."""
    target = target_tags_from_data(data, target_locale)
    parts = [] if data.tags is None else list(data.tags.source_parts)
    parts += [] if target is None else list(target.parts)
    return any(hasattr(part, "ref") for part in parts)
