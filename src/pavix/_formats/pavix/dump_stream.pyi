# Written from pavix/_formats/pavix/dump_stream.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = ["stream_pavix_json"]

def stream_pavix_json(filepath): ...
