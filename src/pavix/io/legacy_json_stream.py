"""Streaming the JSON document dump, and the incremental JSON reader beneath it.

``stream_pavix_json`` reads the document metadata at once (checking the syntax of the whole
file) and hands out the units one at a time from a second pass over the file, so a dump of
any size is read in bounded memory. The reader's limits below are read each time they are
used, so a patched value takes effect at once.
"""

from pavix._formats.pavix.dump_stream import stream_pavix_json as stream_pavix_json

__all__ = ["stream_pavix_json"]
