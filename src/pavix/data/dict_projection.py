"""Flat rows of strings from a document or a file: one row per unit and per target of the
requested target language, with the columns the caller names. Rows are made lazily, one
unit at a time. In the "raw" string mode the texts carry their inline codes as the markup of
the file they were read from."""

from __future__ import annotations

import os
from collections.abc import Collection, Iterator, Sequence
from typing import Any

from pavix._reporting.table import ErrorCode, make_error
from pavix._types.content import legacy_parts_match_text
from pavix.data import _doors
from pavix.data.interchange_types import DictField, StringMode, TranslationRow
from pavix.data.structure import Data, StreamingStructure, TargetData, TranslationStatus
from pavix.pavixcore import dict_rows as _dict_rows
from pavix.pavixcore import records as _records

__all__ = [
    "iter_file_rows",
    "iter_structure_rows",
    "normalize_fields",
    "normalize_string_mode",
]


# ---------------------------------------------------------------------------------------
# Arguments


def normalize_fields(fields: Sequence[DictField | str]) -> tuple[DictField, ...]:
    """The fields as members, in the given order; a repeated field is refused."""
    result: list[DictField] = []
    for field in fields:
        if not isinstance(field, (DictField, str)):
            raise make_error(
                ErrorCode.dictionary_field_must_dictfield_str_got, type(field).__name__
            )
        member = field if isinstance(field, DictField) else DictField(field)
        if member in result:
            raise make_error(ErrorCode.duplicate_dictionary_field, member.value)
        result.append(member)
    return tuple(result)


def normalize_string_mode(strings: StringMode | str) -> StringMode:
    return strings if isinstance(strings, StringMode) else StringMode(strings)


# ---------------------------------------------------------------------------------------
# Languages


def _normalize_locale(locale: str) -> str:
    return locale.replace("_", "-").lower()


def _base_language(locale: str) -> str:
    return _normalize_locale(locale).split("-", 1)[0]


def _matches_language(locale: str, requested: str) -> bool:
    if not requested:
        return True
    wanted = _normalize_locale(requested)
    if "-" in wanted:
        return _normalize_locale(locale) == wanted
    return _base_language(locale) == wanted


# ---------------------------------------------------------------------------------------
# Row values


def _extension_text(extensions: dict, key: str) -> str | None:
    value = extensions.get(key)
    if value is None:
        return None
    _records.expect(value, str, "str")
    return value


def _domain(data: Data, explicit_domain: str) -> str:
    if explicit_domain:
        return explicit_domain
    for key in ("domain", "property.domain"):
        value = _extension_text(data.extensions, key)
        if value is not None:
            return value
    return ""


def _comment_project(comments: list) -> str | None:
    for comment in comments:
        origin = comment.origin
        if origin is not None and origin.project:
            return origin.project
    return None


def _project(data: Data, selected: TargetData | None) -> str:
    holders: list[Data | TargetData] = [data] if selected is None else [selected, data]
    for holder in holders:
        value = _extension_text(holder.extensions, "project")
        if value:
            return value
        value = _comment_project(holder.comments)
        if value:
            return value
    return ""


def _row(
    fields: tuple[DictField, ...],
    strings: StringMode,
    input_format: str,
    unit_id: str,
    data: Data,
    selected: TargetData | None,
    locale: str,
    source_locale: str,
    source_language: str,
    target_language: str,
    domain: str,
) -> TranslationRow:
    target = (data.target if selected is None else selected.text) or ""
    source = data.source
    if strings is StringMode.RAW:
        if DictField.SOURCE in fields:
            source = _raw_source(data, input_format)
        if DictField.TARGET in fields:
            target = _raw_target(data, selected, target, input_format)
    row: TranslationRow = {}
    for field in fields:
        if field is DictField.SOURCE_LANGUAGE:
            value = source_language
        elif field is DictField.TARGET_LANGUAGE:
            value = _base_language(locale) or _base_language(target_language)
        elif field is DictField.SOURCE:
            value = source
        elif field is DictField.TARGET:
            value = target
        elif field is DictField.DOMAIN:
            value = _domain(data, domain)
        elif field is DictField.UNIT_ID:
            value = unit_id
        elif field is DictField.SOURCE_LOCALE:
            value = source_locale
        elif field is DictField.TARGET_LOCALE:
            value = locale
        elif field is DictField.STATUS:
            status = data.status
            if selected is not None and selected.status is not TranslationStatus.UNKNOWN:
                status = selected.status
            value = status.value
        elif field is DictField.RESOURCE:
            value = _extension_text(data.extensions, "resource") or ""
        else:
            value = _project(data, selected)
        row[field.value] = value
    return row


# ---------------------------------------------------------------------------------------
# Rows of a document and of a file


def iter_structure_rows(
    document: StreamingStructure,
    *,
    source_language: str = "",
    target_language: str = "",
    domain: str = "",
    fields: tuple[DictField, ...],
    strings: StringMode,
) -> Iterator[TranslationRow]:
    """The rows of a streamed document, lazily; its unit iterator is closed at the end."""
    _records.expect(document, StreamingStructure, "pavix.data.structure.StreamingStructure")
    return _structure_rows(document, source_language, target_language, domain, fields, strings)


def _structure_rows(
    document: StreamingStructure,
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
) -> Iterator[TranslationRow]:
    source_locale = document.source_locale
    resolved_source = _base_language(source_language)
    if not resolved_source:
        if document.source_language:
            resolved_source = document.source_language
        else:
            resolved_source = _base_language(source_locale)
    input_format = _extension_text(document.extensions, "input_format") or ""
    rows = _dict_rows.DictRows(
        document.items,
        tuple(field.value for field in fields),
        strings is StringMode.RAW,
        input_format,
        document.target_locale,
        source_locale,
        resolved_source,
        target_language,
        domain,
        _raw_source,
        _raw_target,
    )
    try:
        yield from rows
    finally:
        rows.close()


def _file_rows_of(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    **placeholders: Any,
) -> Iterator[TranslationRow]:
    """``iter_file_rows``: the rows of ``pavix.stream.to_dict``, whose road it takes with the
    switches as one record. Opening the file is the reading side's work, reached through the
    model's rows door."""
    file_rows = _doors.file_rows()
    options = file_rows.RowOptions(fields=fields, strings=strings, **placeholders)
    return file_rows.rows(filepath, source_language, target_language, domain, options)


# ---------------------------------------------------------------------------------------
# Raw markup

_TMX_CONTAINERS = frozenset({"hi", "sub"})
_XLIFF_CONTAINERS = frozenset({"g", "mrk", "pc", "sub"})
_XLIFF_CODES = frozenset(
    {"bpt", "bx", "cp", "ec", "em", "ept", "ex", "it", "ph", "sc", "sm", "ut", "x"}
)
_OTHER_CONTAINERS = frozenset({"g", "hi", "mrk", "pc", "sub"})
_XLIFF_NAMESPACE = "urn:oasis:names:tc:xliff:document:"
_XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace"
_NAMESPACE_MARK = "pavix:xml-namespaces\n"


def _escape_text(text: str) -> str:
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _escape_attribute(text: str) -> str:
    return _escape_text(text).replace('"', "&quot;").replace("'", "&#x27;")


def _xml_namespaces(attribute_data: str) -> dict[str, str]:
    if not attribute_data.startswith(_NAMESPACE_MARK):
        return {}
    namespaces: dict[str, str] = {}
    for line in attribute_data[len(_NAMESPACE_MARK) :].splitlines():
        prefix, equals, uri = line.partition("=")
        if equals and prefix and uri:
            namespaces[prefix] = uri
    return namespaces


def _attribute_name(name: str, namespaces: dict[str, str]) -> str:
    if name.startswith("{" + _XML_NAMESPACE + "}"):
        return "xml:" + name.rsplit("}", 1)[1]
    if not name.startswith("{") or "}" not in name:
        return name
    uri, local = name[1:].split("}", 1)
    for prefix, bound in namespaces.items():
        if bound == uri:
            return f"{prefix}:{local}"
    return local


def _render_attributes(attributes: dict[str, str], namespaces: dict[str, str]) -> str:
    return "".join(
        f' {_attribute_name(name, namespaces)}="{_escape_attribute(value)}"'
        for name, value in attributes.items()
        if not name.startswith("pavix.placeholder.")
    )


def _is_structural_container(code: Any, input_format: str, namespaces: dict[str, str]) -> bool:
    name = code.original_name or ""
    local = name.rsplit(":", 1)[-1]
    if input_format == "tmx":
        return local in _TMX_CONTAINERS
    if input_format == "xliff":
        if local in _XLIFF_CONTAINERS:
            return True
        kind = str(code.type)
        if not (kind.endswith(".open") or kind.endswith(".close")):
            return False
        if ":" in name:
            uri = namespaces.get(name.split(":", 1)[0], "")
            if uri and not uri.startswith(_XLIFF_NAMESPACE):
                return True
        return local not in _XLIFF_CODES
    return local in _OTHER_CONTAINERS


def _render_native_code(code: Any, input_format: str) -> str:
    name = code.original_name or ""
    if not name:
        if code.original_text is None:
            raise make_error(ErrorCode.inline_code_without_tag_name, code.id)
        return code.original_text
    namespaces = _xml_namespaces(code.attribute_data)
    kind = str(code.type)
    container = _is_structural_container(code, input_format, namespaces)
    if container and kind.endswith(".close"):
        return f"</{name}>"
    attributes = _render_attributes(code.attributes, namespaces)
    if container:
        return f"<{name}{attributes}>"
    if input_format == "html":
        if kind.endswith(".close"):
            return f"</{name}>"
        if kind.endswith(".open"):
            return f"<{name}{attributes}>"
    if code.original_text is None:
        return f"<{name}{attributes}/>"
    return f"<{name}{attributes}>{_escape_text(code.original_text)}</{name}>"


def _render_native_fragment(text: str, parts: list, tag_map: dict, input_format: str) -> str:
    if not parts or not legacy_parts_match_text(text, parts, tag_map):
        raise make_error(ErrorCode.raw_string_parts_outdated)
    pieces = []
    for part in parts:
        ref = getattr(part, "ref", None)
        if ref is None:
            pieces.append(_escape_text(part.value))
            continue
        code = tag_map.get(ref)
        if code is None:
            raise make_error(ErrorCode.raw_string_dangling_code, ref)
        pieces.append(_render_native_code(code, input_format))
    return "".join(pieces)


def _render_target_fragment(text: str, tags: Any, input_format: str) -> str:
    return _render_native_fragment(text, tags.parts, tags.tag_map, input_format)


def _raw_source(data: Data, input_format: str) -> str:
    tags = data.tags
    if tags is None or not tags.source_tag_map:
        return data.source
    return _render_native_fragment(
        data.source, tags.source_parts, tags.source_tag_map, input_format
    )


def _raw_target(data: Data, selected: TargetData | None, text: str, input_format: str) -> str:
    if selected is not None:
        if selected.tags is not None and selected.tags.tag_map:
            return _render_target_fragment(text, selected.tags, input_format)
        return text
    tags = data.tags
    if tags is not None and tags.target_tag_map:
        return _render_native_fragment(text, tags.target_parts, tags.target_tag_map, input_format)
    return text


class _RowsDoorChecks:
    """The checker of ``iter_file_rows``'s row, held by the rows' door and looked up at the
    call: the model imports no checks, whose rows lead back to the readers."""

    def __getattr__(self, name: str) -> Any:
        return getattr(_doors.file_rows().checks, name)


# iter_file_rows, checked once by its row.
_checks = _RowsDoorChecks()


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     {
#         **_operations.FILE_ROWS,
#         "body": made.checked_by_name(_operations.FILE_ROWS, "_file_rows_of"),
#     }
# ]
def iter_file_rows(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    *,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Collection[Any] | None = None,
) -> Iterator[TranslationRow]:
    """The rows of the file at ``filepath``, opened as a stream at the first request."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        fields,
        strings,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.iter_file_rows(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        fields=fields,
        strings=strings,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return _file_rows_of(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        fields=fields,
        strings=strings,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


# End of the functions made from the rows.
