"""The interchange-file reader: units as stored, with the document block's metadata.

An interchange file (first line "@pavix 1") is read by the native ``PavixReader`` in lists of
256 units. Unlike the other readers, this one does no projection: the import pipeline
projects the units itself, in the markup that the document's "input_format" extension names.
The loop over units runs in the core extension; a pass closes its reader when it ends.
"""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any, Protocol

from pavix._public_home import public_home
from pavix._reading.native_gateway import copy_read_metadata
from pavix.data.structure import Data
from pavix.pavixcore import parsers as _engine
from pavix.pavixcore import records as _records

TYPE_CHECKING = False
if TYPE_CHECKING:
    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["PavixExtractor"]

_NATIVE_BATCH_SIZE = 256
_ASYNC_BATCH_SIZE = 256

ExtractItem = tuple[str, Data]

_OPTIONAL_STR = (str, type(None))
# The document metadata the native reader holds once its header is read: the attribute, the
# types it must have and their name in a refusal, and what the extractor keeps of it (None:
# the value itself).
_METADATA = (
    ("source_locale", str, "str", None),
    ("target_locale", _OPTIONAL_STR, "str or None", None),
    ("target_locales", list, "list", tuple),
    ("format_version", str, "str", None),
    ("export_origin", str, "str", None),
    ("export_timestamp", str, "str", None),
    ("source_language", _OPTIONAL_STR, "str or None", None),
    ("target_language", _OPTIONAL_STR, "str or None", None),
    ("target_languages", list, "list", tuple),
    ("extensions", dict, "dict", dict),
)


class NativePavixReader(Protocol):
    """What the extractor reads of the native interchange reader."""

    source_locale: str
    target_locale: str | None
    target_locales: list[str]
    format_version: str
    export_origin: str
    export_timestamp: str
    source_language: str | None
    target_language: str | None
    target_languages: list[str]
    extensions: dict[str, Any]
    closed: bool

    def read_batch(self, batch_size: int = 256) -> list[ExtractItem]: ...

    def read_target_batch(
        self,
        locale: str,
        document_locale: str | None = None,
        include_missing: bool = True,
        batch_size: int = 256,
    ) -> list[ExtractItem]: ...

    def close(self) -> None: ...


class PavixExtractor:
    """Reads an interchange file's units in file order, and its document metadata.

    With ``eager`` (the default) the file is opened and the metadata read at construction;
    otherwise at the first pair or batch asked for. Each pass (``extract``,
    ``extract_batches``) closes its reader when it ends; the next pass opens the file again.
    """

    def __init__(self, filepath: str, *, eager: bool = True) -> None:
        _records.expect(filepath, str, "str")
        _records.expect(eager, bool, "bool")
        self._start(filepath, eager)

    @classmethod
    def _checked_by_caller(cls, filepath: str, *, eager: bool) -> PavixExtractor:
        """The extractor of a read whose arguments its public function has checked."""
        extractor = cls.__new__(cls)
        extractor._start(filepath, eager)
        return extractor

    def _start(self, filepath: str, eager: bool) -> None:
        self.filepath = filepath
        self.source_locale: str = ""
        self.target_locale: str | None = None
        self.target_locales: tuple[str, ...] = ()
        self.format_version: str = "0.1"
        self.export_origin: str = ""
        self.export_timestamp: str = ""
        self.source_language: str | None = None
        self.target_language: str | None = None
        self.target_languages: tuple[str, ...] = ()
        self.extensions: dict[str, Any] = {}
        self._reader: NativePavixReader | None = None
        if eager:
            self._ensure_reader()

    def extract(self) -> Iterator[ExtractItem]:
        """The file's (unit id, Data) pairs in file order, lazily; no projection."""
        return _engine.opened_reader_pass(self._ensure_reader, _NATIVE_BATCH_SIZE, True)

    def extract_batches(self) -> Iterator[list[ExtractItem]]:
        """The file's pairs as the reader's lists of up to 256, lazily, uncopied."""
        return _engine.opened_reader_pass(self._ensure_reader, _ASYNC_BATCH_SIZE, False)

    def extract_async(self) -> AsyncExtractionBridge[ExtractItem]:
        """A bridge over ``extract_batches`` run on worker threads; reads nothing itself."""
        # Lazy: only an awaitable read needs the bridge.
        from pavix._reading.async_bridge import AsyncExtractionBridge

        return AsyncExtractionBridge.from_batches(self.extract_batches)

    def _open_reader(self) -> NativePavixReader:
        # Lazy: the native extension loads at the first read.
        from pavix._nativeformat import PavixReader

        return PavixReader(self.filepath)

    def _ensure_reader(self) -> NativePavixReader:
        reader = self._reader
        if reader is not None:
            closed = reader.closed
            _records.expect(closed, bool, "bool")
            if not closed:
                return reader
        reader = self._open_reader()
        self._reader = reader
        self._sync_metadata(reader)
        return reader

    def _sync_metadata(self, reader: NativePavixReader) -> None:
        copy_read_metadata(self, reader, _METADATA)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.pavix.extraction", PavixExtractor)
