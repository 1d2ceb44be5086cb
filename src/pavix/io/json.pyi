# Written from pavix/io/json.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pavix.dump_reader import JsonObject as JsonObject
from pavix._formats.pavix.dump_reader import JsonScalar as JsonScalar
from pavix._formats.pavix.dump_reader import JsonValue as JsonValue
from pavix._formats.pavix.dump_reader import load_pavix_json as load_pavix_json
from pavix._formats.pavix.dump_reader import load_pavix_json_bytes as load_pavix_json_bytes

__all__ = ["JsonObject", "JsonScalar", "JsonValue", "load_pavix_json", "load_pavix_json_bytes"]
