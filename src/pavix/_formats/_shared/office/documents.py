"""What an office document records besides its units: its languages, its input format, the
worker's and the protocol's versions, the source's path and fingerprint; and the bar an
eager or streamed read shows."""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._formats._shared.office.runtime import load_runtime_info
from pavix._formats._shared.office.units import ExtractItem
from pavix._reading.options import _progress_bar as _console_progress_bar


def _base_language(locale: str | None) -> str | None:
    if not locale:
        return None
    return locale.replace("_", "-").split("-", 1)[0].lower()


def _document_extensions(*, file_format: str, fingerprint: str, source_file: str) -> dict[str, str]:
    runtime = load_runtime_info()
    extensions = {
        "input_format": file_format,
        "office.worker_version": runtime.worker_version,
        "office.protocol_version": f"{runtime.protocol_major}.{runtime.protocol_minor}",
    }
    if fingerprint:
        extensions["office.source_fingerprint"] = fingerprint
    if source_file:
        extensions["source_file"] = source_file
    if runtime.openxml_sdk_version:
        extensions["office.openxml_sdk_version"] = runtime.openxml_sdk_version
    return extensions


def _progress_bar(file_format: str) -> Any:
    return _console_progress_bar("Parsing " + file_format.upper())


def _with_progress(items: Iterator[ExtractItem], file_format: str) -> Iterator[ExtractItem]:
    bar = _progress_bar(file_format)
    try:
        for item in items:
            bar.update(1)
            yield item
    finally:
        bar.close()
        _close_iterator(items)
