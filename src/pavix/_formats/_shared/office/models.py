"""Records office operations return, and the kinds of source and sink they accept."""

from __future__ import annotations

import dataclasses
import os
from collections.abc import Sequence
from typing import BinaryIO, Union

from pavix._public_home import public_home

__all__ = [
    "DocumentSink",
    "DocumentSource",
    "OfficeExportResult",
    "OfficeRuntimeInfo",
    "OfficeWarning",
]

DocumentSource = Union[str, os.PathLike, bytes, BinaryIO]  # noqa: UP007 - a runtime alias
DocumentSink = Union[str, os.PathLike, BinaryIO]  # noqa: UP007 - a runtime alias


@dataclasses.dataclass(frozen=True)
class OfficeWarning:
    """One non-fatal finding of an export."""

    code: str
    message: str
    unit_id: str | None = None
    part: str | None = None
    extensions: dict[str, str] = dataclasses.field(default_factory=dict)


@dataclasses.dataclass(frozen=True)
class OfficeExportResult:
    """What an office export returns."""

    output_path: os.PathLike | None
    units_written: int
    warnings: Sequence[OfficeWarning] = ()
    source_fingerprint: str = ""
    output_bytes: int = 0


@dataclasses.dataclass(frozen=True)
class OfficeRuntimeInfo:
    """The description of an installed office worker runtime."""

    worker_version: str
    protocol_major: int
    protocol_minor: int
    rid: str = ""
    build_commit: str = ""
    openxml_sdk_version: str = ""
    sha256: str = ""


# Named, printed and pickled under the public path they have always had.
public_home("pavix.office.models", OfficeExportResult, OfficeRuntimeInfo, OfficeWarning)
