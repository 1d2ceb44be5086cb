"""JSON i18n regeneration: an original key/value localisation file rewritten with the
document's translations in its string values.

Tokens are copied as they stand in the original (escapes and number spellings included);
only the white space between them is regenerated, in one layout chosen by the indent. The
translations are spooled first into a private SQLite index keyed by JSON path and locale,
so the document is read once and never held in memory; the original is then streamed.

A file is multilingual exactly when the JSON i18n reader reads it as one (two or more
locale roots at the top level): each target locale's root member is then rewritten, and a
target locale without an object member gets a translated copy of the source locale's one.
Every other file is one translation tree whose paths start at the root.
"""

from __future__ import annotations

import json
import os
import shutil
import sqlite3
import tempfile
from dataclasses import dataclass, field
from typing import Any, Protocol

from pavix._closing import close_iterator as _close_iterator
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.data.targets import target_text
from pavix.io.atomic import atomic_output_path, raise_if_cancelled, run_cancellable_export
from pavix.io.legacy_json_stream import _JsonStreamReader
from pavix.parsers.json_i18n.streaming import inspect_locale_roots
from pavix.tabular import normalize_language_header

__all__ = ["regenerate_json_i18n", "regenerate_json_i18n_async"]

Structure = BaseStructure | StreamingStructure

_MAX_TARGET_LOCALES = 256
_MAX_LOCALE_CHARS = 1024
_MAX_INDENT = 32
_MAX_JSON_DEPTH = 256
_MAX_CAPTURE_CHARS = 67108864
_WRITE_CHUNK_CHARS = 65536

_NO_SOURCE_ROOT = "Multilingual JSON source root is unavailable for target cloning"
_TOP_LEVEL_SEPARATOR = "Expected ',' or '}' in top-level JSON object"


class _BinaryWriter(Protocol):
    def write(self, value: bytes, /) -> int: ...


class _Closable(Protocol):
    def close(self) -> None: ...


class _DiscardWriter:
    def write(self, value: bytes) -> int:
        return len(value)


# ---------------------------------------------------------------------------------------
# Locales and the root layout


def _root_key(locale: str) -> str:
    return normalize_language_header(locale) or locale


@dataclass(frozen=True)
class _RootMember:
    name: str
    occurrence: int
    is_object: bool


@dataclass(frozen=True)
class _RootLayout:
    source: _RootMember | None
    members: dict[str, _RootMember] = field(default_factory=dict)


def _normalize_indent(indent: int) -> int:
    if indent > _MAX_INDENT:
        raise ValueError(f"JSON indentation exceeds the {_MAX_INDENT}-space safety limit")
    return max(indent, 0)


def _target_locales(document: Structure, selected_locale: str | None) -> list[str]:
    if selected_locale is not None:
        candidates = [selected_locale]
    elif document.target_locales:
        candidates = list(document.target_locales)
    elif document.target_locale is not None:
        candidates = [document.target_locale]
    else:
        candidates = []
    if len(candidates) > _MAX_TARGET_LOCALES:
        raise ValueError(
            f"JSON i18n regeneration supports at most {_MAX_TARGET_LOCALES} target locales"
        )
    locales = list(dict.fromkeys(candidates))
    if any(len(locale) > _MAX_LOCALE_CHARS for locale in locales):
        raise ValueError("JSON i18n locale exceeds the 1024-character safety limit")
    return locales


def _watched_root_names(source_locale: str, locales: list[str]) -> set[str]:
    if len(source_locale) > _MAX_LOCALE_CHARS:
        raise ValueError("JSON i18n source locale exceeds the 1024-character safety limit")
    return {_root_key(source_locale), *(_root_key(locale) for locale in locales)}


def _open_source(path: Any) -> Any:
    return open(path, encoding="utf-8-sig", newline="")


def _expect_object_root(reader: Any) -> None:
    reader.skip_whitespace()
    if reader.peek() != "{":
        raise TypeError("Expected JSON object at translation root")
    reader.take()
    reader.skip_whitespace()


def _next_root_member(reader: Any) -> bool:
    """After a root member's value: true when another member follows."""
    reader.skip_whitespace()
    separator = reader.take()
    if separator == "}":
        return False
    if separator != ",":
        reader.fail(_TOP_LEVEL_SEPARATOR)
    reader.skip_whitespace()
    return True


def _inspect_root(
    path: Any, source_locale: str, watched_names: set[str], cancellation: Any
) -> _RootLayout:
    members: dict[str, _RootMember] = {}
    counts: dict[str, int] = {}
    with _open_source(path) as stream:
        reader = _JsonStreamReader(stream)
        _expect_object_root(reader)
        more = reader.peek() != "}"
        if not more:
            reader.take()
        while more:
            raise_if_cancelled(cancellation)
            name = reader.read_member_name()
            reader.expect(":")
            reader.skip_whitespace()
            key = _root_key(name)
            if key in watched_names:
                counts[key] = counts.get(key, 0) + 1
                members[key] = _RootMember(name, counts[key], reader.peek() == "{")
            reader.skip_value()
            more = _next_root_member(reader)
        reader.ensure_finished()
    return _RootLayout(members.get(_root_key(source_locale)), members)


def _is_multilingual(path: Any) -> bool:
    # The reader's own layout rule, so that regeneration keys units as they were read.
    return len(inspect_locale_roots(os.fspath(path))) >= 2


def _clone_locales(layout: _RootLayout, locales: list[str]) -> list[str]:
    clones = []
    for locale in locales:
        member = layout.members.get(_root_key(locale))
        if member is None or not member.is_object:
            clones.append(locale)
    return clones


# ---------------------------------------------------------------------------------------
# Replacement index


def _encode_path(path: list[str] | tuple[str, ...]) -> str:
    if len(path) > _MAX_JSON_DEPTH:
        raise ValueError(f"JSON path exceeds the {_MAX_JSON_DEPTH}-level safety limit")
    if any(len(component) > _MAX_CAPTURE_CHARS for component in path):
        raise ValueError("JSON path component exceeds the 64-million-character safety limit")
    encoded = json.dumps(list(path), ensure_ascii=False, separators=(",", ":"))
    if len(encoded) > _MAX_CAPTURE_CHARS:
        raise ValueError("Encoded JSON path exceeds the 64-million-character safety limit")
    return encoded


def _encoded_unit_path(unit_id: str, unit: Data) -> str:
    recorded = unit.extensions.get("json_path")
    if recorded is not None and not isinstance(recorded, str):
        raise TypeError("json_path must be a str")
    if recorded:
        if len(recorded) > _MAX_CAPTURE_CHARS:
            raise ValueError("JSON path metadata exceeds the 64-million-character safety limit")
        parsed = json.loads(recorded)
        if isinstance(parsed, list) and all(isinstance(item, str) for item in parsed):
            return _encode_path(parsed)
    return _encode_path(unit_id.split("."))


class _ReplacementIndex:
    """Target texts by encoded path and locale slot, in a private SQLite spool."""

    def __init__(self, locales: list[str | None]) -> None:
        self._directory = tempfile.mkdtemp(prefix="pavix-json-i18n-regen-")
        try:
            self.root_spool_path = os.path.join(self._directory, "source-root.json")
            self._connection = sqlite3.connect(
                os.path.join(self._directory, "replacements.sqlite3")
            )
            for pragma in ("journal_mode=OFF", "synchronous=OFF", "temp_store=FILE"):
                self._connection.execute(f"PRAGMA {pragma}")
            self._connection.execute("PRAGMA cache_size=-2048")
            self._connection.execute(
                "CREATE TABLE replacements (path TEXT NOT NULL, locale_slot INTEGER NOT NULL, "
                "text TEXT NOT NULL, PRIMARY KEY (path, locale_slot)) WITHOUT ROWID"
            )
            for locale in locales:
                if locale is not None and not isinstance(locale, str):
                    raise TypeError("locale must be a str or None")
            self._locales = list(locales)
            self._slots = {locale: slot for slot, locale in enumerate(self._locales)}
        except BaseException:
            shutil.rmtree(self._directory, ignore_errors=True)
            raise

    def __enter__(self) -> _ReplacementIndex:
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def close(self) -> None:
        try:
            self._connection.close()
        finally:
            shutil.rmtree(self._directory, ignore_errors=True)

    def add(self, unit_id: str, unit: Data) -> None:
        path = _encoded_unit_path(unit_id, unit)
        self._connection.execute("DELETE FROM replacements WHERE path = ?", (path,))
        for slot, locale in enumerate(self._locales):
            text = target_text(unit, locale)
            if text is not None:
                self._connection.execute(
                    "INSERT INTO replacements (path, locale_slot, text) VALUES (?, ?, ?)",
                    (path, slot, text),
                )

    def finish(self) -> None:
        self._connection.commit()

    def replacement(self, path: list[str] | tuple[str, ...], locale: str | None) -> str | None:
        slot = self._slots[locale]
        row = self._connection.execute(
            "SELECT text FROM replacements WHERE path = ? AND locale_slot = ?",
            (_encode_path(path), slot),
        ).fetchone()
        return None if row is None else row[0]


def _iter_items(document: Structure) -> Any:
    if isinstance(document, StreamingStructure):
        return document.items
    return document.data.items()


def _index_document(
    document: Structure, replacements: _ReplacementIndex, cancellation: Any
) -> None:
    items = _iter_items(document)
    try:
        for item in items:
            raise_if_cancelled(cancellation)
            unit_id, unit = item
            if not isinstance(unit_id, str) or not isinstance(unit, Data):
                raise TypeError("document items must be (str, Data) pairs")
            replacements.add(unit_id, unit)
        replacements.finish()
    finally:
        _close_iterator(items)


def _spool_source_root(
    source_path: Any, spool_path: str, selection: _RootMember, cancellation: Any
) -> None:
    wanted = _root_key(selection.name)
    with _open_source(source_path) as stream, open(spool_path, "wb") as spool:
        reader = _JsonStreamReader(stream)
        _expect_object_root(reader)
        if reader.peek() == "}":
            raise ValueError(_NO_SOURCE_ROOT)
        count = 0
        more = True
        while more:
            raise_if_cancelled(cancellation)
            name = reader.read_member_name()
            reader.expect(":")
            if _root_key(name) == wanted:
                count += 1
                if count == selection.occurrence:
                    _write_value(
                        reader, spool, None, (), None,
                        apply_replacements=False, depth=0, indent=None, cancellation=cancellation,
                    )  # fmt: skip
                    return
            reader.skip_value()
            more = _next_root_member(reader)
    raise ValueError(_NO_SOURCE_ROOT)


# ---------------------------------------------------------------------------------------
# Streaming writer


def _write_raw_text(output: _BinaryWriter, value: str) -> None:
    for start in range(0, len(value), _WRITE_CHUNK_CHARS):
        output.write(value[start : start + _WRITE_CHUNK_CHARS].encode("utf-8"))


def _write_json_string(output: _BinaryWriter, value: str) -> None:
    output.write(b'"')
    for start in range(0, len(value), _WRITE_CHUNK_CHARS):
        # JSON escaping without ASCII escaping: the two-letter escapes, \u00XX for the other
        # control characters, everything else as itself.
        output.write(
            json.dumps(value[start : start + _WRITE_CHUNK_CHARS], ensure_ascii=False)[1:-1].encode(
                "utf-8"
            )
        )
    output.write(b'"')


def _write_line_break(output: _BinaryWriter, depth: int, indent: int | None) -> None:
    if indent is not None:
        output.write(b"\n" + b" " * (depth * indent))


def _write_item_prefix(
    output: _BinaryWriter, wrote_item: bool, depth: int, indent: int | None
) -> None:
    if wrote_item:
        output.write(b",")
    _write_line_break(output, depth, indent)


def _write_name_separator(output: _BinaryWriter, indent: int | None) -> None:
    output.write(b":" if indent is None else b": ")


def _decoded_token(token: str) -> Any:
    return json.loads(token)


def _read_raw_member_name(reader: Any) -> tuple[str, str]:
    reader.skip_whitespace()
    raw = reader.read_raw_value()
    name = _decoded_token(raw)
    if not isinstance(name, str):
        reader.fail("Expected a JSON object member name")
    return raw, name


def _write_value(
    reader: Any,
    output: _BinaryWriter,
    replacements: _ReplacementIndex | None,
    path: tuple[str, ...],
    locale: str | None,
    *,
    apply_replacements: bool,
    depth: int,
    indent: int | None,
    cancellation: Any,
) -> None:
    raise_if_cancelled(cancellation)
    if depth > _MAX_JSON_DEPTH:
        reader.fail(f"JSON nesting exceeds the {_MAX_JSON_DEPTH}-level safety limit")
    reader.skip_whitespace()
    following = reader.peek()
    arguments = (
        reader,
        output,
        replacements,
        path,
        locale,
        apply_replacements,
        depth,
        indent,
        cancellation,
    )
    if following == "{":
        _write_object(*arguments)
        return
    if following == "[":
        _write_array(*arguments)
        return
    token = reader.read_raw_value()
    if isinstance(_decoded_token(token), str) and apply_replacements:
        if replacements is None:
            raise RuntimeError("JSON replacement index is unavailable")
        text = replacements.replacement(path, locale)
        if text is not None:
            _write_json_string(output, text)
            return
    _write_raw_text(output, token)


def _write_object(
    reader: Any, output: _BinaryWriter, replacements: Any, path: tuple[str, ...],
    locale: str | None, apply_replacements: bool, depth: int, indent: int | None,
    cancellation: Any,
) -> None:  # fmt: skip
    reader.expect("{")
    output.write(b"{")
    reader.skip_whitespace()
    if reader.peek() == "}":
        reader.take()
        output.write(b"}")
        return
    wrote = False
    while True:
        raise_if_cancelled(cancellation)
        raw, name = _read_raw_member_name(reader)
        reader.expect(":")
        _write_item_prefix(output, wrote, depth + 1, indent)
        _write_raw_text(output, raw)
        _write_name_separator(output, indent)
        _write_value(
            reader, output, replacements, (*path, name), locale,
            apply_replacements=apply_replacements, depth=depth + 1, indent=indent,
            cancellation=cancellation,
        )  # fmt: skip
        reader.skip_whitespace()
        separator = reader.take()
        if separator == "}":
            break
        if separator != ",":
            reader.fail("Expected ',' or '}' in JSON object")
        reader.skip_whitespace()
        wrote = True
    _write_line_break(output, depth, indent)
    output.write(b"}")


def _write_array(
    reader: Any, output: _BinaryWriter, replacements: Any, path: tuple[str, ...],
    locale: str | None, apply_replacements: bool, depth: int, indent: int | None,
    cancellation: Any,
) -> None:  # fmt: skip
    reader.expect("[")
    output.write(b"[")
    reader.skip_whitespace()
    if reader.peek() == "]":
        reader.take()
        output.write(b"]")
        return
    wrote = False
    while True:
        _write_item_prefix(output, wrote, depth + 1, indent)
        _write_value(
            reader, output, replacements, path, locale,
            apply_replacements=apply_replacements, depth=depth + 1, indent=indent,
            cancellation=cancellation,
        )  # fmt: skip
        reader.skip_whitespace()
        separator = reader.take()
        if separator == "]":
            break
        if separator != ",":
            reader.fail("Expected ',' or ']' in JSON array")
        reader.skip_whitespace()
        wrote = True
    _write_line_break(output, depth, indent)
    output.write(b"]")


# ---------------------------------------------------------------------------------------
# Driver


def _write_cloned_root(
    spool_path: str, output: _BinaryWriter, replacements: _ReplacementIndex, locale: str,
    depth: int, indent: int | None, cancellation: Any,
) -> None:  # fmt: skip
    with open(spool_path, encoding="utf-8", newline="") as stream:
        reader = _JsonStreamReader(stream)
        _write_value(
            reader, output, replacements, (), locale,
            apply_replacements=True, depth=depth, indent=indent, cancellation=cancellation,
        )  # fmt: skip
        reader.ensure_finished()


def _write_multilingual_document(
    reader: Any, output: _BinaryWriter, replacements: _ReplacementIndex, layout: _RootLayout,
    locales: list[str], clone_locales: list[str], indent: int | None, cancellation: Any,
) -> None:  # fmt: skip
    by_key = {_root_key(locale): locale for locale in locales}
    clones = set(clone_locales)
    seen: dict[str, int] = {}
    reader.expect("{")
    output.write(b"{")
    reader.skip_whitespace()
    wrote = False
    if reader.peek() == "}":
        reader.take()
    else:
        while True:
            raise_if_cancelled(cancellation)
            raw, name = _read_raw_member_name(reader)
            reader.expect(":")
            key = _root_key(name)
            occurrence = 0
            if key in by_key:
                occurrence = seen[key] = seen.get(key, 0) + 1
            member = layout.members.get(key)
            selected = key in by_key and member is not None and member.occurrence == occurrence
            locale = by_key.get(key)
            _write_item_prefix(output, wrote, 1, indent)
            _write_raw_text(output, raw)
            _write_name_separator(output, indent)
            if selected and locale in clones:
                _write_value(
                    reader, _DiscardWriter(), replacements, (), locale,
                    apply_replacements=False, depth=1, indent=None, cancellation=cancellation,
                )  # fmt: skip
                _write_cloned_root(
                    replacements.root_spool_path, output, replacements, locale, 1, indent,
                    cancellation,
                )  # fmt: skip
            else:
                _write_value(
                    reader, output, replacements, (), locale if selected else None,
                    apply_replacements=selected, depth=1, indent=indent,
                    cancellation=cancellation,
                )  # fmt: skip
            wrote = True
            reader.skip_whitespace()
            separator = reader.take()
            if separator == "}":
                break
            if separator != ",":
                reader.fail(_TOP_LEVEL_SEPARATOR)
            reader.skip_whitespace()
    for locale in clone_locales:
        if _root_key(locale) in layout.members:
            continue
        _write_item_prefix(output, wrote, 1, indent)
        _write_json_string(output, locale)
        _write_name_separator(output, indent)
        _write_cloned_root(
            replacements.root_spool_path, output, replacements, locale, 1, indent, cancellation
        )
        wrote = True
    if wrote:
        _write_line_break(output, 0, indent)
    output.write(b"}")


def _regenerate_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    indent: int,
    cancellation: Any,
) -> None:
    indent = _normalize_indent(indent)
    source_path = original_filepath
    requested = target_locale if target_locale else document.target_locale
    locales = _target_locales(document, requested)
    watched = _watched_root_names(document.source_locale, locales)
    layout = _inspect_root(source_path, document.source_locale, watched, cancellation)
    multilingual = _is_multilingual(source_path)
    slots: list[str | None] = list(locales) if multilingual else [requested]
    with _ReplacementIndex(slots) as replacements:
        _index_document(document, replacements, cancellation)
        clone_locales = _clone_locales(layout, locales) if multilingual else []
        if clone_locales:
            if layout.source is None or not layout.source.is_object:
                raise ValueError(_NO_SOURCE_ROOT)
            _spool_source_root(
                source_path, replacements.root_spool_path, layout.source, cancellation
            )
        with (
            _open_source(source_path) as stream,
            atomic_output_path(output_path, "wb", cancellation=cancellation) as output,
        ):
            reader = _JsonStreamReader(stream)
            if multilingual:
                _write_multilingual_document(
                    reader, output, replacements, layout, locales, clone_locales, indent,
                    cancellation,
                )  # fmt: skip
            else:
                _write_value(
                    reader, output, replacements, (), requested,
                    apply_replacements=True, depth=0, indent=indent, cancellation=cancellation,
                )  # fmt: skip
            reader.ensure_finished()
            output.write(b"\n")


def regenerate_json_i18n(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None:
    _regenerate_json_i18n(
        document,
        original_filepath,
        output_path,
        target_locale=target_locale,
        indent=indent,
        cancellation=None,
    )


async def regenerate_json_i18n_async(
    document: Structure,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None = None,
    indent: int = 2,
) -> None:
    def work(cancellation: Any) -> None:
        _regenerate_json_i18n(
            document,
            original_filepath,
            output_path,
            target_locale=target_locale,
            indent=indent,
            cancellation=cancellation,
        )

    await run_cancellable_export(work)
