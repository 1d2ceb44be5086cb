"""How the readers and writers reach the native TMX, XLIFF and PO code of ``_nativeformat``.

Three groups of calls:

- Reader access: opening a native TMX/XLIFF or PO reader and reading it out as a lazy stream
  of records that closes the reader when it ends.
- Fast paths: loading a whole file into a ``BaseStructure``, writing a whole document, or
  converting one file into another in one native call. A fast path that does not handle its
  input returns None and writes nothing; the caller then takes its ordinary route (a
  document's own ``export`` method offers TMX and XLIFF to the native writer first, through
  ``written_natively`` in the writer's body, with ``NATIVE_FIRST`` set for the call). Outputs
  are staged by the native function itself, which moves its file onto the target only when
  the call has produced a complete result.
- Pass-through items: a streamed document whose units nobody has taken yet, and whose
  metadata is still what the stream function set, is written by converting its source file
  directly instead of iterating its units.

Every call imports what it needs of ``_nativeformat`` when it runs; there is no fallback
when that import fails.
"""

from __future__ import annotations

import os
import stat
from collections.abc import Callable, Iterator
from contextvars import ContextVar
from types import ModuleType

from pavix._lazy_face import lazy_face
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.pavixcore import parsers as _engine
from pavix.pavixcore import records as _records

# Annotations only: a read does not load the typing module.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.native_protocols import NativePoReader, NativeReader

__all__ = [
    "NativeDocumentSnapshot",
    "NativeInterchangeItems",
    "NativePoReader",
    "NativeReader",
    "NativeRecord",
    "attach_native_items",
    "convert_native_path",
    "iter_native_records",
    "native_backend_version",
    "open_native_po_reader",
    "open_native_reader",
    "try_native_base_export",
    "try_native_base_po_export",
    "try_native_base_po_interchange_export",
    "try_native_interchange_export",
    "try_native_materialize",
    "try_native_po_materialize",
]


# Lazy: the readers' protocols live apart, with the typing module they need; served here for
# the public path that re-exports this module.
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "NativePoReader": "pavix._reading.native_protocols:NativePoReader",
        "NativeReader": "pavix._reading.native_protocols:NativeReader",
    },
)


# Records asked of a native reader per call.
_DEFAULT_BATCH_SIZE = 256

ExtractItem = tuple[str, Data]
FilePath = str | os.PathLike[str]

# One unit of the native TMX/XLIFF reader: complex flag, unit id, source, target or None,
# (locale, text) targets, status word, extensions, raw XML fragment of a complex unit or None.
NativeRecord = tuple[
    bool, str, str, str | None, list[tuple[str, str]], str, dict[str, str], bytes | None
]

_STR = "str"
_OPTIONAL_STR = "str or None"
_OPTIONAL = (str, type(None))
_BASE_STRUCTURE = "pavix.data.structure.BaseStructure"
_SNAPSHOT = "pavix.parsers.interchange.NativeDocumentSnapshot"


def _native() -> ModuleType:
    """The native module, imported anew by every call that needs it (see above): a missing
    one is the caller's ImportError, and what a call takes of it is read at that call."""
    # Anew at each call: a missing extension is the caller's ImportError.
    import pavix._nativeformat as native

    return native


# ---------------------------------------------------------------------------------------
# Reader access


def open_native_reader(
    path: str,
    format_name: str,
    source_language: str | None = None,
    target_language: str | None = None,
    mode: str = "full",
) -> NativeReader:
    """A new native reader of a TMX or XLIFF file ("tmx" or "xliff"), header read."""
    _records.expect(path, str, _STR)
    _records.expect(format_name, str, _STR)
    _records.expect(source_language, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(target_language, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(mode, str, _STR)
    return reader_checked_by_caller(path, format_name, source_language, target_language, mode)


def reader_checked_by_caller(
    path: str,
    format_name: str,
    source_language: str | None,
    target_language: str | None,
    mode: str,
) -> NativeReader:
    """``open_native_reader`` for a read whose public function has checked its arguments."""
    return _native().Reader(path, format_name, source_language, target_language, mode)


def open_native_po_reader(
    path: str,
    source_locale: str | None = None,
    target_locale: str | None = None,
    mode: str = "auto",
) -> NativePoReader:
    """A new native reader of a PO catalogue, header entry read."""
    _records.expect(path, str, _STR)
    _records.expect(source_locale, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(target_locale, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(mode, str, _STR)
    return po_reader_checked_by_caller(path, source_locale, target_locale, mode)


def po_reader_checked_by_caller(
    path: str,
    source_locale: str | None,
    target_locale: str | None,
    mode: str,
    plural_forms: str | None = None,
) -> NativePoReader:
    """``open_native_po_reader`` for a read whose public function has checked its arguments;
    ``plural_forms``, the target locale's, gives a template's plural messages its forms."""
    return _native().PoReader(path, source_locale, target_locale, mode, plural_forms)


def iter_native_records(
    reader: NativeReader, batch_size: int = _DEFAULT_BATCH_SIZE
) -> Iterator[NativeRecord]:
    """The reader's records in file order, lazily; the iterator owns the reader from now on.

    Whatever ends the iteration once it has started (the end of the file, an error, the
    consumer closing or dropping it) closes the reader exactly once. A batch size below 1 is
    a ValueError at the first request, and the reader is then left open.
    """
    _records.expect(batch_size, int, "int")
    return _engine.reader_records(reader, batch_size)


# The document metadata a native reader holds once read to its end, copied onto a streamed
# document: the attribute, the types it must have and their name in a refusal, and what the
# document keeps of it (None: the value itself).
_READER_METADATA = (
    ("target_locale", _OPTIONAL, _OPTIONAL_STR, None),
    ("target_locales", list, "list", tuple),
    ("export_origin", str, _STR, None),
    ("export_timestamp", str, _STR, None),
    ("source_language", _OPTIONAL, _OPTIONAL_STR, None),
    ("target_language", _OPTIONAL, _OPTIONAL_STR, None),
    ("target_languages", list, "list", tuple),
)


def copy_read_metadata(holder: object, reader: object, table: tuple) -> None:
    """Sets each attribute of ``table`` (rows as in ``_READER_METADATA``) on ``holder`` from
    ``reader``, in the table's order: a value of the wrong kind stops the copy there."""
    for name, accepted, shown, kept_as in table:
        value = getattr(reader, name)
        _records.expect(value, accepted, shown)
        setattr(holder, name, value if kept_as is None else kept_as(value))


def _apply_po_reader_metadata(document: StreamingStructure, reader: NativePoReader) -> None:
    """Copies a PO reader's document metadata onto a streamed document (not format_version).

    The document keeps its own extensions dict, emptied and refilled in place.
    """
    value = reader.source_locale
    _records.expect(value, str, _STR)
    document.source_locale = value
    copy_read_metadata(document, reader, _READER_METADATA)
    _refill(document.extensions, reader.extensions)


def _refill(extensions: dict[str, Any], entries: object) -> None:
    _records.expect(entries, dict, "dict")
    items = list(entries.items())  # type: ignore[attr-defined]
    extensions.clear()
    extensions.update(items)


def native_backend_version() -> str:
    """The version of the native backend."""
    version = _native().backend_version()
    _records.expect(version, str, _STR)
    return version


# ---------------------------------------------------------------------------------------
# Fast paths


def _write_natively(target_path: FilePath, write: Callable[[str], object]) -> int | None:
    """Runs ``write(target path)``: the native writer stages its output beside the target
    itself and moves it into place only when the call has produced a complete result.

    A count is the units written; None means the native writer declined and left the target
    untouched. A pipe or device at the target takes the ordinary route: the native writer
    would write into it directly, and a decline after the first bytes could not be undone.
    """
    target = os.fspath(target_path)
    if type(target) is not str:
        _records.expect(
            target, str, _STR
        )  # a path-like of bytes; a text is the path as the caller checked it
    return _write_natively_checked_by_caller(target, write)


def _write_natively_checked_by_caller(target: str, write: Callable[[str], object]) -> int | None:
    """``_write_natively`` of a target path its caller has checked as a text."""
    # The atomic output loads the event loop: a stream that is only read never needs it.
    from pavix._output.atomic import _make_parent_directory

    if _is_special_file(target):
        return None
    from pathlib import Path  # loaded by the first write, not by a read

    _make_parent_directory(Path(target).parent)
    written = write(target)
    if written is not None:
        _records.expect(written, int, "int or None")
    return written  # type: ignore[return-value]


def _is_special_file(path: str) -> bool:
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return False
    return not (stat.S_ISREG(mode) or stat.S_ISDIR(mode))


def try_native_materialize(
    source_path: FilePath,
    input_format: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: str = "full",
    projection: Any = None,
    bar: Any = None,
) -> BaseStructure | None:
    """The whole TMX or XLIFF file as a document, or None when the native loader declines.
    With ``projection`` (projection options), the placeholders of every unit are projected
    as it is read; a failure of that step is raised only for a file the loader handles, and
    only when no tags are to be rendered afterwards (else the file is declined, so that a
    rendering failure of an earlier unit comes first on the caller's road).
    ``bar`` (an object with ``update(n)``, with ``projection`` only) is advanced by the
    units of each batch built; a declined file may have advanced it already."""
    _records.expect(input_format, str, _STR)
    _records.expect(source_language, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(target_language, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(domain, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(mode, str, _STR)
    return materialize_checked_by_caller(
        source_path, input_format, source_language, target_language, domain, mode, projection, bar
    )


def materialize_checked_by_caller(
    source_path: FilePath,
    input_format: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: str,
    projection: Any,
    bar: Any,
) -> BaseStructure | None:
    """``try_native_materialize`` for a read whose public function has checked its
    arguments."""
    native = _native()
    path = os.fspath(source_path)
    arguments = (path, input_format, source_language, target_language, domain, mode)
    if projection is None:
        document = native.materialize_interchange(*arguments)
    else:
        document = native._materialize_interchange_projected(*arguments, projection, bar)
    if document is not None:
        _records.expect(document, BaseStructure, _BASE_STRUCTURE + " or None")
    return document


def try_native_po_materialize(
    source_path: FilePath,
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    mode: str = "auto",
    projection: Any = None,
) -> BaseStructure:
    """The whole PO catalogue as a document; never None. With ``projection`` (projection
    options), the placeholders of every unit are projected as it is read."""
    _records.expect(source_locale, str, _STR)
    _records.expect(target_locale, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(mode, str, _STR)
    native = _native()
    arguments = (os.fspath(source_path), source_locale or None, target_locale, mode)
    if projection is None:
        document = native.materialize_po(*arguments)
    else:
        document = native._materialize_po_projected(*arguments, projection)
    _records.expect(document, BaseStructure, _BASE_STRUCTURE)
    return document


def convert_native_path(
    source_path: FilePath,
    target_path: FilePath,
    input_format: str,
    output_format: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
    mode: str = "full",
    copy_if_same: bool = False,
) -> int | None:
    """Converts one file into another natively: the units written, or None (target untouched)
    when the converter declines, as it always does for PO into PO."""
    _records.expect(input_format, str, _STR)
    _records.expect(output_format, str, _STR)
    _records.expect(source_language, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(target_language, _OPTIONAL, _OPTIONAL_STR)
    _records.expect(mode, str, _STR)
    _records.expect(copy_if_same, bool, "bool")
    return _convert_natively(
        os.fspath(source_path),
        target_path,
        input_format,
        output_format,
        source_language,
        target_language,
        mode,
        copy_if_same,
        _write_natively,
    )


def convert_checked_by_caller(
    source_path: str,
    target_path: str,
    input_format: str,
    output_format: str,
    source_language: str | None,
    target_language: str | None,
    mode: str,
    copy_if_same: bool,
) -> int | None:
    """``convert_native_path`` for a conversion whose public function has checked the paths
    (as texts) and the languages."""
    return _convert_natively(
        source_path,
        target_path,
        input_format,
        output_format,
        source_language,
        target_language,
        mode,
        copy_if_same,
        _write_natively_checked_by_caller,
    )


def _convert_natively(
    source,
    target_path,
    input_format,
    output_format,
    source_language,
    target_language,
    mode,
    copy_if_same,
    write_natively,
):
    convert_interchange = _native().convert_interchange
    return write_natively(
        target_path,
        lambda temporary: convert_interchange(
            source,
            temporary,
            input_format,
            output_format,
            source_language,
            target_language,
            mode,
            copy_if_same,
        ),
    )


def try_native_base_export(
    document: BaseStructure,
    target_path: FilePath,
    output_format: str,
    *,
    group_by_resource: bool = False,
) -> int | None:
    """Writes a document as TMX or XLIFF natively: the units written, or None when declined.

    A document read from a PO catalogue is offered to the PO-preserving writer first.
    Grouping by resource is left to the ordinary writers.
    """
    _records.expect(document, BaseStructure, _BASE_STRUCTURE)
    _records.expect(output_format, str, _STR)
    _records.expect(group_by_resource, bool, "bool")
    if group_by_resource:
        return None
    return _base_export_checked_by_caller(document, target_path, output_format)


def _base_export_checked_by_caller(
    document: BaseStructure, target_path: FilePath, output_format: str
) -> int | None:
    """``try_native_base_export`` of arguments its caller checked, grouping nothing."""
    input_format = document.extensions.get("input_format")
    _records.expect(input_format, _OPTIONAL, _OPTIONAL_STR)
    if input_format == "po":
        written = base_po_interchange_export(document, target_path, output_format)
        if written is not None:
            return written
    export_base_interchange = _native().export_base_interchange
    return _write_natively(
        target_path,
        lambda temporary: export_base_interchange(document, temporary, output_format),
    )


def try_native_base_po_interchange_export(
    document: BaseStructure,
    target_path: FilePath,
    output_format: str,
    projection: bool | None = None,
) -> int | None:
    """Writes a document read from PO as TMX or XLIFF with its PO fields kept; ``projection``
    true resolves and false literalises the placeholders of each unit on the way."""
    _records.expect(document, BaseStructure, _BASE_STRUCTURE)
    _records.expect(output_format, str, _STR)
    return base_po_interchange_export(document, target_path, output_format, projection)


def base_po_interchange_export(
    document: BaseStructure,
    target_path: FilePath,
    output_format: str,
    projection: bool | None = None,
    check: Callable[[], object] | None = None,
) -> int | None:
    """``try_native_base_po_interchange_export`` of a writer whose arguments were checked at
    its call; ``check`` (a cancelled run's test) is called once a batch of units."""
    export_base_po_interchange = _native().export_base_po_interchange

    def write(temporary: str) -> object:
        if projection is None and check is None:  # the units as they are
            return export_base_po_interchange(document, temporary, output_format)
        return export_base_po_interchange(
            document, temporary, output_format, projection=projection, check=check
        )

    return _write_natively(target_path, write)


def try_native_base_po_export(
    document: BaseStructure, target_path: FilePath, *, mode: str = "auto"
) -> int | None:
    """Writes a document as a PO catalogue natively."""
    _records.expect(document, BaseStructure, _BASE_STRUCTURE)
    _records.expect(mode, str, _STR)
    export_base_po = _native().export_base_po
    return _write_natively(target_path, lambda temporary: export_base_po(document, temporary, mode))


# ---------------------------------------------------------------------------------------
# Pass-through items


def _from_document(cls, document: StreamingStructure) -> NativeDocumentSnapshot:
    """A snapshot of the document's metadata now; extension values are held, not copied."""
    return cls(
        document.source_locale,
        document.target_locale,
        document.target_locales,
        document.format_version,
        document.export_origin,
        document.export_timestamp,
        document.source_language,
        document.target_language,
        document.target_languages,
        tuple(sorted(document.extensions.items(), key=_entry_key)),
    )


def _entry_key(entry: tuple[str, Any]) -> str:
    return entry[0]


def _matches(self, document: StreamingStructure) -> bool:
    """Whether the document's metadata is still what this snapshot holds."""
    return type(self).from_document(document) == self


NativeDocumentSnapshot = _records.build(
    __name__,
    globals(),
    "NativeDocumentSnapshot",
    {"from_document": classmethod(_from_document), "matches": _matches},
)


class NativeInterchangeItems(_engine.PassThroughItems):
    """The items of a streamed document, with what it takes to convert their source directly.

    Iterating hands on the (unit id, Data) pairs of the underlying iterator; the end of the
    items, an error, or ``close()`` closes the iterator and the source reader, once. Before
    anybody has taken an item, ``export`` converts the source file natively when the
    document's metadata is still as it was when the wrapper was attached.
    """

    def __init__(
        self,
        items: Iterator[ExtractItem],
        source_path: str,
        input_format: str,
        source_language: str | None,
        target_language: str | None,
        mode: str,
        copy_if_same: bool,
        snapshot: NativeDocumentSnapshot,
        close_source: Callable[[], object],
    ) -> None:
        _records.expect(source_path, str, _STR)
        _records.expect(input_format, str, _STR)
        _records.expect(source_language, _OPTIONAL, _OPTIONAL_STR)
        _records.expect(target_language, _OPTIONAL, _OPTIONAL_STR)
        _records.expect(mode, str, _STR)
        _records.expect(copy_if_same, bool, "bool")
        _records.expect(snapshot, NativeDocumentSnapshot, _SNAPSHOT)
        super().__init__(items, close_source)
        self._keep(
            source_path,
            input_format,
            source_language,
            target_language,
            mode,
            copy_if_same,
            snapshot,
        )

    def _keep(
        self,
        source_path: str,
        input_format: str,
        source_language: str | None,
        target_language: str | None,
        mode: str,
        copy_if_same: bool,
        snapshot: NativeDocumentSnapshot,
    ) -> None:
        self._source_path = source_path
        self._input_format = input_format
        self._source_language = source_language
        self._target_language = target_language
        self._mode = mode
        self._copy_if_same = copy_if_same
        self._snapshot = snapshot

    def export(
        self, document: StreamingStructure, target_path: FilePath, output_format: str
    ) -> int | None:
        """Converts the source file into ``target_path``: the units written, or None.

        None when an item has been taken, the wrapper is closed or exporting, the document's
        metadata has changed, or the converter declines; in the last case the document's
        metadata is refreshed from a complete read of the source and the items stay unread.
        A successful conversion closes the wrapper; so does an error, which propagates.
        """
        if self._started or self._closed or self._exporting:
            return None
        if not self._snapshot.matches(document):
            return None
        self._exporting = True
        try:
            written = convert_native_path(
                self._source_path,
                target_path,
                self._input_format,
                output_format,
                source_language=self._source_language,
                target_language=self._target_language,
                mode=self._mode,
                copy_if_same=self._copy_if_same and self._input_format == output_format,
            )
            if written is None:
                self._refresh_document_metadata(document)
                self._exporting = False
                return None
        except BaseException:
            try:
                self.close()
            finally:
                self._exporting = False
            raise
        self._exporting = False
        self.close()
        return written

    def _refresh_document_metadata(self, document: StreamingStructure) -> None:
        """Sets the document's metadata to what a complete read of the source yields."""
        if self._input_format == "po":
            reader = open_native_po_reader(
                self._source_path, self._source_language, self._target_language, self._mode
            )
            try:
                _drain(reader)
                _apply_po_reader_metadata(document, reader)
            finally:
                reader.close()
            return
        reader = open_native_reader(
            self._source_path,
            self._input_format,
            self._source_language,
            self._target_language,
            self._mode,
        )
        try:
            _drain(reader)
            source_locale = reader.source_locale
            document.source_locale = source_locale if isinstance(source_locale, str) else ""
            copy_read_metadata(document, reader, _READER_METADATA)
            entries = reader.extensions
            _records.expect(entries, dict, "dict")
            if self._input_format == "xliff":
                version = reader.version
                _records.expect(version, str, _STR)
                entries["xliff_version"] = version
            _refill(document.extensions, entries)
        finally:
            reader.close()


def _drain(reader: NativeReader | NativePoReader) -> None:
    """Reads the reader to its end, so that its metadata describes the whole file."""
    while True:
        batch = reader.read_batch(_DEFAULT_BATCH_SIZE)
        _records.expect(batch, list, "list")
        if not batch:
            return


class _ItemsCheckedByCaller(NativeInterchangeItems):
    """``NativeInterchangeItems`` of a read whose public function has checked the arguments
    they are made of."""

    def __init__(
        self,
        items: Iterator[ExtractItem],
        source_path: str,
        input_format: str,
        source_language: str | None,
        target_language: str | None,
        mode: str,
        copy_if_same: bool,
        snapshot: NativeDocumentSnapshot,
        close_source: Callable[[], object],
    ) -> None:
        _engine.PassThroughItems.__init__(self, items, close_source)
        self._keep(
            source_path,
            input_format,
            source_language,
            target_language,
            mode,
            copy_if_same,
            snapshot,
        )


def attach_native_items(
    document: StreamingStructure,
    *,
    source_path: str,
    input_format: str,
    source_language: str | None,
    target_language: str | None,
    mode: str,
    copy_if_same: bool,
    close_source: Callable[[], object],
) -> None:
    """Replaces the document's items with a wrapper that can convert the source directly."""
    _attach(
        NativeInterchangeItems,
        document,
        source_path=source_path,
        input_format=input_format,
        source_language=source_language,
        target_language=target_language,
        mode=mode,
        copy_if_same=copy_if_same,
        close_source=close_source,
    )


def attach_items_checked_by_caller(document: StreamingStructure, **keywords: Any) -> None:
    """``attach_native_items`` (with its keywords) for a read whose public function has
    checked them."""
    _attach(_ItemsCheckedByCaller, document, **keywords)


def _attach(
    wrapper: type[NativeInterchangeItems], document: StreamingStructure, **keywords: Any
) -> None:
    items = iter(document.items)
    snapshot = NativeDocumentSnapshot.from_document(document)
    document.items = wrapper(items, snapshot=snapshot, **keywords)


def try_native_interchange_export(
    document: StreamingStructure,
    target_path: FilePath,
    output_format: str,
    *,
    group_by_resource: bool = False,
) -> int | None:
    """Writes a streamed document by converting its source natively: the units, or None."""
    _records.expect(group_by_resource, bool, "bool")
    if group_by_resource:
        return None
    return _interchange_export_checked_by_caller(document, target_path, output_format)


def _interchange_export_checked_by_caller(
    document: StreamingStructure, target_path: FilePath, output_format: str
) -> int | None:
    """``try_native_interchange_export`` of arguments its caller checked, grouping nothing."""
    items = document.items
    if isinstance(items, NativeInterchangeItems):
        return items.export(document, target_path, output_format)
    if getattr(items, "_pavix_native_office", None) is True:
        written = items.export(document, target_path, output_format)
        if written is not None:
            _records.expect(written, int, "int or None")
        return written
    return None


# Set while a document's own export method runs a writer that goes native first.
NATIVE_FIRST: ContextVar[bool] = ContextVar("pavix_native_first", default=False)


def written_natively(
    document: BaseStructure | StreamingStructure,
    filepath: FilePath,
    output_format: str,
    group_by_resource: bool = False,
) -> bool:
    """Whether the native writer wrote the document, its arguments checked by the writer's
    row, as ``output_format``: offered only while a document's own export method runs
    (``NATIVE_FIRST``); the native side declines (writing nothing) what it does not write,
    and groups nothing by resource."""
    if not NATIVE_FIRST.get() or group_by_resource:
        return False
    if type(document) is BaseStructure:
        if document.extensions.get("input_format") == "po":
            # That road writes a catalogue's units with their placeholder tokens; the
            # writer keeps the PO fields as well and puts the placeholders back.
            return False
        written = _base_export_checked_by_caller(document, filepath, output_format)
    else:
        written = _interchange_export_checked_by_caller(document, filepath, output_format)
    return written is not None
