"""The fingerprint of a source file that an export or a regeneration reads while it writes:
compared before and after, it tells that the file was saved (or replaced) meanwhile."""

from pavix._output.source_fingerprint import source_fingerprint as source_fingerprint

__all__ = ["source_fingerprint"]
