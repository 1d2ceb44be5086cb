"""The files a document was read from, which it keeps beside its fields (its note): a write
that would put its output in the place of one of them while it names another file as the
original is refused before anything is written (``pavix._output.output_guard``).

Every reading body notes them as it hands its document out (``pavix._reading.input_failures``);
a document of one's own, a copy and a split note none; one read from bytes notes the scratch
file, which is gone when the read ends.
"""

from __future__ import annotations

import os

from pavix.pavixcore import records as _records

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Iterable
    from typing import Any

__all__ = ["note_read_from"]


def _resolved(path: Any) -> str | None:
    """``path`` resolved against the folder the read ran in, its links followed; None for
    what is no path (bytes held in memory, a stream)."""
    if not isinstance(path, str | os.PathLike):
        return None
    text = os.fspath(path)
    return os.path.realpath(text if isinstance(text, str) else os.fsdecode(text))


def note_read_from(document: Any, paths: Iterable[Any]) -> None:
    """Notes on ``document`` the files ``paths`` it was read from, resolved now: a relative
    path names the file in the folder of the read, whatever folder a later write runs in."""
    resolved = tuple(dict.fromkeys(path for path in map(_resolved, paths) if path))
    if resolved:
        _records.set_note(document, resolved)
