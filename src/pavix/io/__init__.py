"""File I/O foundation: atomic outputs, cancellation, per-locale names, the JSON document
dump and the JSONL unit stream. The package itself offers the two dump readers."""

from pavix.io.json import load_pavix_json, load_pavix_json_bytes

__all__ = ["load_pavix_json", "load_pavix_json_bytes"]
