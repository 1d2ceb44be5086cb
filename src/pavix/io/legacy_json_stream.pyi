# Written from pavix/io/legacy_json_stream.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = ["stream_pavix_json"]

def stream_pavix_json(filepath): ...
