# Written from pavix/io/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._output.output_failures import RefusedUnitError as RefusedUnitError
from pavix._output.output_failures import UnplacedTranslationError as UnplacedTranslationError
from pavix.io.json import load_pavix_json as load_pavix_json
from pavix.io.json import load_pavix_json_bytes as load_pavix_json_bytes

__all__ = [
    "RefusedUnitError",
    "UnplacedTranslationError",
    "load_pavix_json",
    "load_pavix_json_bytes",
]
