"""What every import function shares: module-wide defaults, the projection options and the
console progress bar of the eager imports."""

from __future__ import annotations

from typing import Any, Protocol

from pavix.data.structure import Data
from pavix.pavixcore import records as _records

__all__ = [
    "TmxBatch",
    "_NATIVE_PO_BATCH_SIZE",
]

# Units asked of the native PO reader per read when the PO import shows a progress bar.
_NATIVE_PO_BATCH_SIZE = 2048

TmxBatch = list[tuple[str, Data]]

# The unit name every progress bar counts in.
_PROGRESS_UNIT = "units"


class _Closable(Protocol):
    def close(self) -> None: ...


class _ProgressBar(Protocol):
    def update(self, n: int) -> Any: ...

    def close(self) -> None: ...


def _progress_bar(desc: str) -> _ProgressBar:
    """A console progress bar on standard error, counting units with no known total.

    Native code advances it a batch at a time and by the exact remainder at the end, so
    showing it costs nothing per unit.
    """
    from tqdm import tqdm  # loaded when the first bar is shown

    return tqdm(desc=desc, unit=_PROGRESS_UNIT)


def _expect_progress(progress: bool) -> None:
    _records.expect(progress, bool, "bool")


def _expect_path(filepath: str) -> None:
    _records.expect(filepath, str, "str")
