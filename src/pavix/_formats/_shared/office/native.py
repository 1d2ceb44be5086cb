"""The XLIFF shortcut of lazy office documents.

A lazy DOCX or PPTX document that nobody has started to read can be written as XLIFF 1.2 in
one native call; the XLIFF export finds the wrapper through its marker field and offers it
the export first.
"""

from __future__ import annotations

from collections.abc import Callable, Iterator
from typing import Any, Protocol

from pavix._public_home import public_home
from pavix._reading.native_gateway import NativeDocumentSnapshot, _write_natively
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import Data

__all__ = ["NativeOfficeItems", "attach_native_office_items"]


class _NamedBinaryStream(Protocol):
    name: str


class _ClosableIterator(Protocol):
    def close(self) -> None: ...


class NativeOfficeItems:
    """The items of a lazy office document, able to write themselves as XLIFF while fresh."""

    # Names the file read in a failure of the items; set by the reading function.
    _failure_naming: Callable[[BaseException], None] | None = None

    def __init__(self, items: Iterator[tuple[str, Data]], snapshot: NativeDocumentSnapshot):
        self._pavix_native_office = True
        self._items = items
        self._snapshot = snapshot
        self._started = False
        self._ended = False  # the items ran out or failed, rather than being closed midway
        self._closed = False
        self._exporting = False

    def __iter__(self) -> NativeOfficeItems:
        return self

    def __next__(self) -> tuple[str, Data]:
        if self._closed:
            # Closed by its owner between two steps of a reader that had started: the reader
            # must not take that for the end of the document and write a shorter file.
            if self._started and not self._ended:
                raise make_error(ErrorCode.stream_items_closed)
            raise StopIteration
        self._started = True
        try:
            item = next(self._items)
        except BaseException as error:
            self._ended = True
            if self._failure_naming is not None:
                self._failure_naming(error)
            self.close()
            raise
        if not (
            isinstance(item, tuple)
            and len(item) == 2
            and isinstance(item[0], str)
            and isinstance(item[1], Data)
        ):
            self.close()
            raise make_error(ErrorCode.office_items_must_pairs_unit_id)
        return item

    def close(self) -> None:
        if self._closed:
            return
        close = getattr(self._items, "close", None)
        if close is not None:
            # Refused while another thread is inside the items: the wrapper stays open then,
            # so that thread's loop reads on instead of ending early without a word.
            close()
        self._closed = True

    def export(self, document: Any, target_path: Any, output_format: str) -> int | None:
        if output_format != "xliff" or self._started or self._closed or self._exporting:
            return None
        if not self._snapshot.matches(document):
            return None
        self._exporting = True
        try:
            count = _export_native_office_stream(document, target_path)
        except BaseException:
            self._exporting = False
            self.close()
            raise
        self._exporting = False
        if count is None:
            return None
        self.close()
        return count


def _export_native_office_stream(document: Any, target_path: Any) -> int | None:
    # The native writer stages its output beside the target and moves it into place only
    # once it has written every unit; a decline leaves the target as it was.
    from pavix._nativeformat import export_stream_interchange  # lazy: loaded by the first write

    return _write_natively(
        target_path, lambda target: export_stream_interchange(document, target, "xliff")
    )


def attach_native_office_items(document: Any) -> None:
    """Gives a lazy office document the XLIFF shortcut over its items."""
    document.items = NativeOfficeItems(
        iter(document.items), NativeDocumentSnapshot.from_document(document)
    )


# Named, printed and pickled under the public path they have always had.
public_home("pavix.office.native", NativeOfficeItems, attach_native_office_items)
