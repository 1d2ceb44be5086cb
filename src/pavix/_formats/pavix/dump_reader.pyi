# Written from pavix/_formats/pavix/dump_reader.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Mapping
from typing import TypeAlias

__all__ = ["JsonObject", "JsonScalar", "JsonValue", "load_pavix_json", "load_pavix_json_bytes"]

JsonScalar: TypeAlias = str | int | float | bool | None
JsonValue: TypeAlias = str | int | float | bool | None | list[JsonValue] | dict[str, JsonValue]
JsonObject: TypeAlias = Mapping[str, JsonValue]

def load_pavix_json(filepath): ...
def load_pavix_json_bytes(data): ...
