"""File I/O foundation: atomic outputs, cancellation, per-locale names, the JSON document
dump and the JSONL unit stream. The package itself offers the two dump readers and the
errors of a unit a writer refuses."""

from pavix._reporting.table import missing_attribute
from pavix.io.json import load_pavix_json, load_pavix_json_bytes


def __getattr__(name):
    # Loaded when first asked for: the writers import the errors' module below this package,
    # so the package importing it back at its top would tie the two into a circle.
    if name in ("RefusedUnitError", "UnplacedTranslationError"):
        from pavix.io import _output_failures

        value = getattr(_output_failures, name)
    else:
        raise missing_attribute(__name__, name)
    globals()[name] = value  # kept, so the lookup happens once
    return value


__getattr__.lazy_names = frozenset({"RefusedUnitError", "UnplacedTranslationError"})

__all__ = [
    "RefusedUnitError",
    "UnplacedTranslationError",
    "load_pavix_json",
    "load_pavix_json_bytes",
]
