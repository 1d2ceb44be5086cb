"""What every import function shares: module-wide defaults, the projection options and the
console progress bar of the eager imports."""

from __future__ import annotations

import time

from pavix._reading.projection import TmxBatch as TmxBatch

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any, Protocol

    class _Closable(Protocol):
        def close(self) -> None: ...

    class _ProgressBar(Protocol):
        def update(self, n: int) -> Any: ...

        def restart(self) -> None: ...

        def close(self) -> None: ...


__all__ = [
    "TmxBatch",
]

# The unit name every progress bar counts in.
_PROGRESS_UNIT = "units"


# Seconds an import runs before its bar is drawn: a short import draws none and never loads
# the bar's library.
_BAR_DELAY = 0.5


class _DelayedBar:
    """A console progress bar drawn once the import has run for ``_BAR_DELAY`` seconds.

    Counts taken before that are kept and shown when the bar appears; a bar that was never
    drawn closes without output.
    """

    def __init__(self, desc: str) -> None:
        self._desc = desc
        self._count = 0
        self._bar: Any = None
        self._since = time.monotonic()

    @property
    def n(self) -> int:
        return self._count

    def update(self, n: int) -> None:
        self._count += n
        if self._bar is not None:
            self._bar.update(n)
        elif time.monotonic() - self._since >= _BAR_DELAY:
            from tqdm import tqdm  # loaded when the first bar is drawn

            self._bar = tqdm(desc=self._desc, unit=_PROGRESS_UNIT, initial=self._count)

    def restart(self) -> None:
        """Counts from zero again, as when a read starts over on another road."""
        self._count = 0
        if self._bar is not None:
            self._bar.reset()

    def close(self) -> None:
        bar, self._bar = self._bar, None
        if bar is not None:
            bar.close()


def _progress_bar(desc: str) -> _ProgressBar:
    """A console progress bar on standard error, counting units with no known total.

    Native code advances it a batch at a time and by the exact remainder at the end, so
    showing it costs nothing per unit; it is drawn only once the import runs long enough
    to need one.
    """
    return _DelayedBar(desc)


class _ShownProgress:
    """A bar ``desc`` when ``progress`` asks for one (None otherwise), closed on leaving the
    ``with`` block. A class, not a generator context: an eager import loads no more modules."""

    __slots__ = ("_bar",)

    def __init__(self, desc: str, progress: bool) -> None:
        self._bar = _progress_bar(desc) if progress else None

    def __enter__(self) -> _ProgressBar | None:
        return self._bar

    def __exit__(self, *_exception: object) -> None:
        if self._bar is not None:
            self._bar.close()
