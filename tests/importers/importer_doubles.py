"""Doubles of the readers, writers and progress bars that the import functions drive."""

from pavix.data.structure import Data, TargetData


class RecordingBar:
    """A progress bar that remembers its description, every update and when it was closed."""

    def __init__(self, desc, events):
        self.desc = desc
        self.updates = []
        self.closed = False
        self._events = events

    @property
    def n(self):
        return sum(self.updates)

    def update(self, n):
        self.updates.append(n)

    def close(self):
        self.closed = True
        self._events.append(("closed", self.desc))


class ClosableUnits:
    """An iterator over pairs that records its close and can fail at one position."""

    def __init__(self, pairs, fail_at=None, events=None):
        self._pairs = list(pairs)
        self._index = 0
        self._fail_at = fail_at
        self.closed = 0
        self.events = events if events is not None else []

    def __iter__(self):
        return self

    def __next__(self):
        if self._index == self._fail_at:
            raise RuntimeError(f"reader failed at {self._index}")
        if self._index >= len(self._pairs):
            raise StopIteration
        pair = self._pairs[self._index]
        self._index += 1
        return pair

    @property
    def taken(self):
        return self._index

    def close(self):
        self.closed += 1
        self.events.append(("closed", "source"))


def unit(source, *, target=None, targets=None, extensions=None, comments=None):
    return Data(
        source=source,
        target=target,
        targets={locale: TargetData(text=text) for locale, text in (targets or {}).items()},
        extensions=dict(extensions or {}),
        comments=list(comments or []),
    )


def xliff_copy(unit_id, source, locale, text, resource="a.po", segment_id=None):
    """One copy of an XLIFF unit as the reader yields it: one target, the identity keys."""
    extensions = {"unit_id": unit_id, "resource": resource, "resource_index": "0"}
    if segment_id is not None:
        extensions["segment_id"] = segment_id
    return unit(source, targets={locale: text}, extensions=extensions)


class SheetReader:
    """A tabular reader double: units after the header, target locales settled on it."""

    instances = []

    def __init__(self, filepath, source_locale="", target_locale=None, options=None):
        self.filepath = filepath
        self.source_locale = source_locale
        self.target_locale = target_locale
        self.options = options
        self.target_locales = ()
        self.target_languages = ()
        self.source_language = None
        self.target_language = None
        self.export_origin = "sheet"
        self.export_timestamp = "2026-01-01"
        self.extensions = {"input_format": "csv"}
        self.rows = [
            {"de": ("r1", unit("One", target="Eins")), "fr": ("r1", unit("One", target="Un"))},
            {"de": ("r2", unit("Two", target="Zwei")), "fr": ("r2", unit("Two", target="Deux"))},
            {"de": ("r1", unit("", target=None, extensions={"extra": "x"}))},
        ]
        self.extract_calls = []
        self.closed = False
        SheetReader.instances.append(self)

    def _read_header(self):
        self.target_locales = ("de", "fr")
        self.target_languages = ("de", "fr")

    def extract(self, **tail):
        self.extract_calls.append(tail)
        self._read_header()
        for row in self.rows[:2]:
            yield row["de"]

    def extract_target_rows(self):
        self._read_header()
        yield from self.rows

    def extract_async(self, **tail):
        return ("bridge", self, tail)


class NativeBridge:
    """The native bridge's interface (open, iterate, materialise, convert, attach) over the
    real readers of ``_nativeformat``: what the import functions ask of the bridge, recorded.
    Used until the bridge module itself is part of the build."""

    def __init__(self):
        self.calls = []

    def open_native_reader(
        self, path, format_name, source_language=None, target_language=None, mode="full"
    ):
        from pavix import _nativeformat

        return _nativeformat.Reader(path, format_name, source_language, target_language, mode)

    def iter_native_records(self, reader, batch_size=256):
        return self.iter_native_po_records(reader, batch_size)

    def open_native_po_reader(self, path, source_locale=None, target_locale=None, mode="auto"):
        from pavix import _nativeformat

        self.calls.append(("open_native_po_reader", path, source_locale, target_locale, mode))
        return _nativeformat.PoReader(path, source_locale, target_locale, mode)

    def iter_native_po_records(self, reader, batch_size=256):
        try:
            while batch := reader.read_batch(batch_size):
                yield from batch
        finally:
            reader.close()

    def try_native_po_materialize(
        self, source_path, *, source_locale="", target_locale=None, mode="auto"
    ):
        from pavix import _nativeformat

        self.calls.append(
            ("try_native_po_materialize", source_path, source_locale, target_locale, mode)
        )
        return _nativeformat.materialize_po(source_path, source_locale or None, target_locale, mode)

    def try_native_materialize(
        self,
        source_path,
        input_format,
        *,
        source_language=None,
        target_language=None,
        domain=None,
        mode="full",
    ):
        from pavix import _nativeformat

        self.calls.append(("try_native_materialize", source_path, input_format, mode))
        return _nativeformat.materialize_interchange(
            source_path, input_format, source_language, target_language, domain, mode
        )

    def convert_native_path(
        self,
        source_path,
        target_path,
        input_format,
        output_format,
        *,
        source_language=None,
        target_language=None,
        mode="full",
        copy_if_same=False,
    ):
        import os

        from pavix import _nativeformat

        self.calls.append(("convert_native_path", input_format, output_format, mode, copy_if_same))
        temporary = target_path + ".partial"
        count = _nativeformat.convert_interchange(
            source_path,
            temporary,
            input_format,
            output_format,
            source_language,
            target_language,
            mode,
            copy_if_same,
        )
        if count is None:
            if os.path.exists(temporary):
                os.remove(temporary)
            return None
        os.replace(temporary, target_path)
        return count

    def attach_native_items(
        self,
        document,
        *,
        source_path,
        input_format,
        source_language,
        target_language,
        mode,
        copy_if_same,
        close_source,
    ):
        self.calls.append(
            (
                "attach_native_items",
                source_path,
                input_format,
                source_language,
                target_language,
                mode,
                copy_if_same,
            )
        )
        document.items = AttachedItems(document.items, close_source)


class AttachedItems:
    """Hands out the wrapped pairs; at their end, on an error or on close() it closes them and
    then calls the close-source action, once."""

    def __init__(self, items, close_source):
        self._items = iter(items)
        self._close_source = close_source
        self.closed = False

    def __iter__(self):
        return self

    def __next__(self):
        if self.closed:
            raise StopIteration
        try:
            return next(self._items)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.closed:
            return
        self.closed = True
        try:
            close = getattr(self._items, "close", None)
            if close is not None:
                close()
        finally:
            self._close_source()


class InterchangeExtractor:
    """The interchange-file reader's interface over the native interchange reader: metadata
    read when opened (at once, or at first need with ``eager=False``), units 256 at a time."""

    opened = []

    def __init__(self, path, *, eager=True):
        self.path = path
        self._reader = None
        self.source_locale = ""
        self.target_locale = None
        self.target_locales = ()
        self.format_version = "0.1"
        self.export_origin = ""
        self.export_timestamp = ""
        self.source_language = None
        self.target_language = None
        self.target_languages = ()
        self.extensions = {}
        if eager:
            self._open()

    def _open(self):
        from pavix import _nativeformat

        if self._reader is None:
            self._reader = _nativeformat.PavixReader(self.path)
            InterchangeExtractor.opened.append(self._reader)
            for field in (
                "source_locale",
                "target_locale",
                "target_locales",
                "format_version",
                "export_origin",
                "export_timestamp",
                "source_language",
                "target_language",
                "target_languages",
                "extensions",
            ):
                setattr(self, field, getattr(self._reader, field))
        return self._reader

    def extract(self):
        for batch in self.extract_batches():
            yield from batch

    def extract_batches(self):
        reader = self._open()
        try:
            while batch := reader.read_batch(256):
                yield batch
        finally:
            reader.close()


def write_interchange(path, pairs, **header):
    from pavix import _nativeformat

    fields = dict(
        source_locale="en",
        target_locale=None,
        target_locales=[],
        format_version="0.1",
        export_origin="",
        export_timestamp="",
        source_language=None,
        target_language=None,
        target_languages=[],
        extensions={},
    )
    fields.update(header)
    writer = _nativeformat.PavixWriter(str(path), **fields)
    for unit_id, data in pairs:
        writer.write(unit_id, data)
    writer.close()
    return str(path)
