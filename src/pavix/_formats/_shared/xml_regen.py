"""What XLIFF and TMX regeneration share: the limits of the native streaming record
rewriter on untrusted input.

The rewriter reads the original once with libxml2's pull reader and writes everything
outside records as it is read; each record (a `trans-unit`, a `tu`) is collected as a small
tree, rewritten, written and released, so memory stays bounded by the largest record. A
UTF-8, ISO-8859-x, single-byte or UTF-16 original comes out byte for byte except the records
that got a translation, which are written in the original's encoding (a character it lacks as
a character reference; a name that cannot be written fails the run naming the unit). Any
other is re-encoded as UTF-8 with a new XML declaration and the document type declaration as
the parser read it, internal subset included. Entity references are never resolved.
"""

from __future__ import annotations

__all__: list[str] = []

# Nodes of one record (the record element, every element, comment and processing
# instruction in it), code points of its names, values and text, and bytes of the comments
# and processing instructions after the root, which are held until the root has ended. They
# are handed to the engine at each call; the engine's own defaults (regen/limits.hpp) serve
# its C++ tests.
_MAX_XML_RECORD_ELEMENTS = 250000
_MAX_XML_RECORD_CHARACTERS = 67108864
_MAX_XML_EPILOG_BYTES = 16777216


def _record_limits() -> tuple[int, int, int]:
    return (_MAX_XML_RECORD_ELEMENTS, _MAX_XML_RECORD_CHARACTERS, _MAX_XML_EPILOG_BYTES)
