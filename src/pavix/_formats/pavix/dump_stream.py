"""Streaming the JSON document dump, and the incremental JSON reader beneath it.

``stream_pavix_json`` reads the document metadata at once (checking the syntax of the whole
file) and hands out the units one at a time from a second pass over the file, so a dump of
any size is read in bounded memory. The reader's limits below are read each time they are
used, so a patched value takes effect at once.
"""

from pavix._public_home import public_home
from pavix.data.structure import StreamingStructure
from pavix.pavixcore import io as _native

__all__ = ["stream_pavix_json"]

_READ_CHUNK_CHARS = _native.READ_CHUNK_CHARS
_MAX_CAPTURE_BYTES = _native.MAX_CAPTURE_BYTES
_MAX_JSON_DEPTH = _native.MAX_JSON_DEPTH

_METADATA_KEYS = frozenset(
    {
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
    }
)

_JsonStreamReader = _native._JsonStreamReader
_JsonStreamReader.__module__ = __name__


def stream_pavix_json(filepath):
    """Opens the dump at ``filepath`` as a ``StreamingStructure`` whose items are read lazily."""
    # Loaded by a dump's first stream: the JSON i18n reader reads this module's limits.
    from pathlib import Path

    path = Path(filepath)
    base, selected_occurrence = _read_metadata(path)
    return StreamingStructure(
        source_locale=base.source_locale,
        target_locale=base.target_locale,
        items=_iter_data(path, selected_occurrence),
        target_locales=base.target_locales,
        format_version=base.format_version,
        export_origin=base.export_origin,
        export_timestamp=base.export_timestamp,
        source_language=base.source_language,
        target_language=base.target_language,
        target_languages=base.target_languages,
        extensions=base.extensions,
    )


public_home("pavix.io.legacy_json_stream", stream_pavix_json)


def _read_metadata(path):
    """First pass: (the document without units, the ordinal of the last data member)."""
    return _native.read_dump_metadata(path)


def _iter_data(path, selected_occurrence):
    """Second pass: an iterator of (unit id, Data) over the selected data member."""
    return _native.iter_dump_units(path, selected_occurrence)


def _iter_data_object(reader):
    """The units of the data object at which ``reader`` stands."""
    return _native.iter_dump_data_object(reader)
