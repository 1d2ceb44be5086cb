# Written from pavix/io/legacy_json_stream.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pavix.dump_stream import stream_pavix_json as stream_pavix_json

__all__ = ["stream_pavix_json"]
