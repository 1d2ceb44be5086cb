"""File I/O foundation: atomic outputs, cancellation, per-locale names, the JSON document
dump and the JSONL unit stream. The package itself offers the two dump readers and the
errors of a unit a writer refuses."""

from pavix.io._output_failures import RefusedUnitError, UnplacedTranslationError
from pavix.io.json import load_pavix_json, load_pavix_json_bytes

__all__ = [
    "RefusedUnitError",
    "UnplacedTranslationError",
    "load_pavix_json",
    "load_pavix_json_bytes",
]
