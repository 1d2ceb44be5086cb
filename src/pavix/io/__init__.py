"""File I/O foundation: atomic outputs, cancellation, per-locale names, the JSON document
dump and the JSONL unit stream. The package itself offers the two dump readers and the
errors of a unit a writer refuses."""

from pavix._reporting.table import missing_attribute
from pavix.io.json import load_pavix_json, load_pavix_json_bytes


def __getattr__(name):
    # Loaded when first asked for. No circle needs it since the errors' module stands below
    # this package (pavix._output), so the two names could be imported at the top instead.
    if name in ("RefusedUnitError", "UnplacedTranslationError"):
        from pavix._output import output_failures

        value = getattr(output_failures, name)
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
