"""Reading the JSON document dump: one JSON object holding a whole ``BaseStructure``.

The reader is tolerant: it reads only the members it knows, gives absent members their
defaults and requires only ``source_locale``, a unit's ``source``, a plural's ``variant`` and
a tag entry's ``id`` and ``type``. ``_parse_base`` and ``_parse_data`` are the shared rules
of the format; the streaming reader uses them too.
"""

from pavix._formats.pavix.dump_reader import JsonObject as JsonObject
from pavix._formats.pavix.dump_reader import JsonScalar as JsonScalar
from pavix._formats.pavix.dump_reader import JsonValue as JsonValue
from pavix._formats.pavix.dump_reader import load_pavix_json as load_pavix_json
from pavix._formats.pavix.dump_reader import load_pavix_json_bytes as load_pavix_json_bytes

__all__ = ["JsonObject", "JsonScalar", "JsonValue", "load_pavix_json", "load_pavix_json_bytes"]
