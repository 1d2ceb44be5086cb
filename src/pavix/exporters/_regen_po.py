"""PO regeneration: the original catalogue read block by block (a block is one entry, the
non-blank lines between blank lines) and written back with only the translation lines of
entries the document translates replaced. Lines are split, checked and decoded natively;
this module looks up translations and replaces lines.

Unit keys are the PO reader's own unit ids: the original is read once more by the native PO
reader alongside the rewrite, and each entry takes the ids the reader gave it, so contexts,
repeated identifiers and plural forms are keyed exactly as on import.
"""

from __future__ import annotations

import json
import os
from collections.abc import Iterator
from typing import Any

from pavix.exporters.regen import TextWriter, _Tally, _UnitProvider
from pavix.io.atomic import atomic_output_path, raise_if_cancelled
from pavix.pavixcore import regen as _native

__all__: list[str] = []

_MAX_PO_BLOCK_CHARACTERS = 67108864


def _directive_span(block: list[str], directive: str) -> tuple[int, int]:
    """The first directive line of that keyword and the end of its continuation lines."""
    head = directive + " "
    start = next((index for index, line in enumerate(block) if line.startswith(head)), -1)
    if start < 0:
        return -1, -1
    end = start + 1
    while end < len(block) and block[end].strip().startswith('"'):
        end += 1
    return start, end


def _po_quote(text: str) -> str:
    # JSON string escaping without ASCII escaping is exactly the quoting a PO line needs.
    return json.dumps(text, ensure_ascii=False)


def _replace_po_directive(block: list[str], directive: str, value: str) -> list[str]:
    line = f"{directive} {_po_quote(value)}\n"
    start, end = _directive_span(block, directive)
    if start >= 0:
        return [*block[:start], line, *block[end:]]
    updated = list(block)
    if updated and not updated[-1].endswith(("\n", "\r")):
        updated[-1] += "\n"  # the last line of a file without a final line ending
    updated.append(line)
    return updated


class _ReaderIds:
    """The unit ids the PO reader gives the entries of the original, entry by entry."""

    def __init__(self, path: str) -> None:
        from pavix.parsers.interchange import iter_native_po_records, open_native_po_reader

        self._records: Iterator[Any] = iter_native_po_records(open_native_po_reader(path))
        self._pending: tuple[str, Any] | None = None

    def close(self) -> None:
        close = getattr(self._records, "close", None)
        if close is not None:
            close()

    def _next_entry(self) -> tuple[dict[str, str], dict[int, str]] | None:
        first = self._pending or next(self._records, None)
        self._pending = None
        if first is None:
            return None
        extensions = first[1].extensions
        ids = {int(extensions.get("gettext_index", 0)): first[0]}
        for unit_id, unit in self._records:
            if unit.extensions.get("po_entry_index") != extensions.get("po_entry_index"):
                self._pending = (unit_id, unit)
                break
            ids[int(unit.extensions.get("gettext_index", 0))] = unit_id
        return extensions, ids

    def ids_of(self, msgctxt: str, msgid: str) -> dict[int, str]:
        """The ids of the next entry with that context and identifier, by plural index;
        entries the reader keys but regeneration leaves alone are passed over."""
        while (entry := self._next_entry()) is not None:
            extensions, ids = entry
            if extensions.get("po_msgid") == msgid and extensions.get("po_msgctxt", "") == msgctxt:
                return ids
        return {}


class _PoRun:
    def __init__(self, units: _UnitProvider, reader_ids: _ReaderIds, locale: str | None) -> None:
        self.units = units
        self.reader_ids = reader_ids
        self.locale = locale
        self.tally = _Tally("PO")

    def replacement(self, unit_id: str | None) -> str | None:
        if unit_id is None:
            self.tally.missed += 1
            return None
        return self.units.replacement(unit_id, self.locale)

    def updated_block(self, block: list[str], key: Any) -> list[str]:
        if key is None:
            return block
        msgctxt, msgid, plural, plural_indexes = key
        ids = self.reader_ids.ids_of(msgctxt, msgid)
        if plural:
            return self.updated_plural_block(block, ids, plural_indexes)
        text = self.replacement(ids.get(0))
        return block if text is None else _replace_po_directive(block, "msgstr", text)

    def updated_plural_block(
        self, block: list[str], ids: dict[int, str], plural_indexes: list[int]
    ) -> list[str]:
        text = self.replacement(ids.get(0))
        if text is not None:
            block = _replace_po_directive(block, "msgstr[0]", text)
        for index in plural_indexes:
            if index == 0:
                continue
            text = self.replacement(ids.get(index))
            if text is not None:
                block = _replace_po_directive(block, f"msgstr[{index}]", text)
        return block

    def write_block(self, handle: TextWriter, block: list[str], key: Any) -> None:
        if block:
            handle.write("".join(self.updated_block(block, key)))


def _regen_po(
    document: Any,
    original_filepath: Any,
    output_path: Any,
    *,
    target_locale: str | None,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    locale = target_locale if target_locale else document.target_locale
    original = os.fspath(original_filepath)
    with (
        atomic_output_path(
            output_path, "w", cancellation=cancellation, encoding="utf-8", newline=""
        ) as output,
        _UnitProvider(document, resolve_placeholders=resolve_placeholders) as units,
    ):
        blocks = _native.PoBlocks(original, _MAX_PO_BLOCK_CHARACTERS)
        reader_ids = _ReaderIds(original)
        try:
            run = _PoRun(units, reader_ids, locale)
            for block, blank_lines, key in blocks:
                raise_if_cancelled(cancellation)
                run.write_block(output, block, key)
                output.write(blank_lines)
        finally:
            reader_ids.close()
            blocks.close()
    run.tally.take(units)
    run.tally.log()
