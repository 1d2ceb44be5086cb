"""Reading the JSON document dump: one JSON object holding a whole ``BaseStructure``.

The reader is tolerant: it reads only the members it knows, gives absent members their
defaults and requires only ``source_locale``, a unit's ``source``, a plural's ``variant`` and
a tag entry's ``id`` and ``type``. ``_parse_base`` and ``_parse_data`` are the shared rules
of the format; the streaming reader uses them too.
"""

from collections.abc import Mapping

from pavix._public_home import public_home
from pavix.pavixcore import io as _native
from pavix.pavixcore import records as _records

__all__ = ["JsonObject", "JsonScalar", "JsonValue", "load_pavix_json", "load_pavix_json_bytes"]

JsonScalar = str | int | float | bool | None
JsonValue = JsonScalar | list["JsonValue"] | dict[str, "JsonValue"]
JsonObject = Mapping[str, JsonValue]


def load_pavix_json(filepath):
    """Loads the dump at ``filepath`` (text or path-like) as a ``BaseStructure``."""
    # Loaded by a dump's first read: this package is imported by every reader of JSON.
    from pathlib import Path

    return _native.load_dump_text(Path(filepath).read_text(encoding="utf-8"))


def load_pavix_json_bytes(data):
    """Loads a dump from bytes; one leading byte-order mark is dropped."""
    _records.expect(data, bytes, "bytes")
    return _native.load_dump_text(data.decode("utf-8-sig"))


public_home("pavix.io.json", load_pavix_json, load_pavix_json_bytes)


_parse_base = _native.parse_base
_parse_data = _native.parse_data
_parse_target_data = _native.parse_target_data
_parse_tie_data = _native.parse_tie_data
_parse_meta = _native.parse_meta
_parse_comment = _native.parse_comment
_parse_targets = _native.parse_targets
_parse_tags = _native.parse_tags
_parse_target_tags = _native.parse_target_tags
_parse_plural = _native.parse_plural
_parse_origin = _native.parse_origin
_parse_adjacent_context = _native.parse_adjacent_context
_parse_tag_map = _native.parse_tag_map
_parse_parts = _native.parse_parts
_optional_str = _native.optional_str
_optional_int = _native.optional_int
_int_or_default = _native.int_or_default
_str_dict = _native.str_dict
_str_tuple = _native.str_tuple
_as_object = _native.as_object
_as_list = _native.as_list
