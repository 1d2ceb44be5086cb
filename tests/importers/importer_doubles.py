"""Doubles of the readers, writers and progress bars that the import functions drive."""

import dataclasses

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

    def restart(self):
        self.updates.clear()

    def close(self):
        if not self.closed:  # a second close, as of a real bar, changes nothing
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
        self.materialize_calls = []
        self.closed = False
        self.checked_by_caller = False
        SheetReader.instances.append(self)

    @classmethod
    def _checked_by_caller(cls, filepath, source_locale, target_locale, options):
        """The importers' road: a reader on arguments their public function has checked."""
        reader = cls(filepath, source_locale, target_locale, options)
        reader.checked_by_caller = True
        return reader

    def _read_header(self):
        self.target_locales = ("de", "fr")
        self.target_languages = ("de", "fr")

    def _extract_with(self, projection):
        """The importers' road into a reader: the projection options as one record."""
        self.extract_calls.append(dataclasses.asdict(projection))
        self._read_header()
        for row in self.rows[:2]:
            yield row["de"]

    def extract_target_rows(self):
        self._read_header()
        yield from self.rows

    def materialize(self, projection, bar=None):
        """The eager import's road: the units ``_extract_with`` gives, as one map, counted on
        ``bar``."""
        self.materialize_calls.append(dataclasses.asdict(projection))
        self._read_header()
        units = dict(row["de"] for row in self.rows[:2])
        if bar is not None:
            bar.update(len(units))
        return units

    def _extract_async_with(self, projection):
        return ("bridge", self, dataclasses.asdict(projection))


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
