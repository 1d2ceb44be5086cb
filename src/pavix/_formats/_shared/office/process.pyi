# Written from pavix/_formats/_shared/office/process.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Iterator, Mapping
from os import PathLike
from typing import Any

from pavix._formats._shared.office.commands import WorkerDiagnostics as WorkerDiagnostics
from pavix._formats._shared.office.commands import run_worker_command as run_worker_command
from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions, OfficeImportOptions
from pavix.data.structure import Data

__all__ = [
    "WorkerDiagnostics",
    "extract_with_worker",
    "extract_with_worker_iter",
    "reinsert_with_worker",
    "run_worker_command",
    "worker_available",
]

def extract_with_worker(
    source_path: PathLike | str,
    file_format: str,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions,
) -> tuple[str, list[tuple[str, Data]]]: ...
def extract_with_worker_iter(
    source_path: PathLike | str,
    file_format: str,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions,
    *,
    consumed_on_this_thread: bool = True,
) -> Iterator[tuple[str, Data]]: ...
def reinsert_with_worker(
    source_path: PathLike | str,
    output_path: PathLike | str,
    file_format: str,
    translations: Mapping[str, Data] | Iterable[tuple[str, Data]],
    target_locale: str | None,
    options: OfficeExportOptions,
    cancellation: Any = None,
) -> OfficeExportResult: ...
def worker_available() -> bool: ...
