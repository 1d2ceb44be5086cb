# Written from pavix/io/json.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pavix.dump_reader import JsonObject as JsonObject
from pavix._formats.pavix.dump_reader import JsonScalar as JsonScalar
from pavix._formats.pavix.dump_reader import JsonValue as JsonValue

__all__ = ["JsonObject", "JsonScalar", "JsonValue", "load_pavix_json", "load_pavix_json_bytes"]

def load_pavix_json(filepath): ...
def load_pavix_json_bytes(data): ...
