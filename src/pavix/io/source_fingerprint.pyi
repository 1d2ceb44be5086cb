# Written from pavix/io/source_fingerprint.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._output.source_fingerprint import source_fingerprint as source_fingerprint

__all__ = ["source_fingerprint"]
