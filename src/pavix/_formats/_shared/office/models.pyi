# Written from pavix/_formats/_shared/office/models.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Sequence
from dataclasses import dataclass
from os import PathLike
from typing import BinaryIO, TypeAlias

__all__ = [
    "DocumentSink",
    "DocumentSource",
    "OfficeExportResult",
    "OfficeRuntimeInfo",
    "OfficeWarning",
]

DocumentSource: TypeAlias = str | PathLike | bytes | BinaryIO
DocumentSink: TypeAlias = str | PathLike | BinaryIO

@dataclass(frozen=True)
class OfficeExportResult:
    output_path: PathLike | None
    units_written: int
    warnings: Sequence[OfficeWarning] = ...
    source_fingerprint: str = ...
    output_bytes: int = ...

@dataclass(frozen=True)
class OfficeRuntimeInfo:
    worker_version: str
    protocol_major: int
    protocol_minor: int
    rid: str = ...
    build_commit: str = ...
    openxml_sdk_version: str = ...
    sha256: str = ...

@dataclass(frozen=True)
class OfficeWarning:
    code: str
    message: str
    unit_id: str | None = ...
    part: str | None = ...
    extensions: dict[str, str] = ...
