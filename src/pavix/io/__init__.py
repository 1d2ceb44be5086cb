"""File I/O foundation: atomic outputs, cancellation, per-locale names, the JSON document
dump and the JSONL unit stream. The package itself offers the two dump readers and the
errors of a unit a writer refuses."""

from pavix._lazy_face import lazy_face
from pavix.io.json import load_pavix_json, load_pavix_json_bytes

# Lazy: the errors' module loads the message table, which reading a dump does not need.
__getattr__, __dir__ = lazy_face(
    globals(),
    {
        "RefusedUnitError": "pavix._output.output_failures:RefusedUnitError",
        "UnplacedTranslationError": "pavix._output.output_failures:UnplacedTranslationError",
    },
)

__all__ = [
    "RefusedUnitError",
    "UnplacedTranslationError",
    "load_pavix_json",
    "load_pavix_json_bytes",
]
