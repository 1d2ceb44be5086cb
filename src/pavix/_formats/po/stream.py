"""The entries of a gettext PO or POT catalogue, read lazily one at a time.

The tokenizer reads the file in bounded pieces, decodes it strictly as UTF-8 and limits the
size of a line, the size and line count of an entry and the length of every repeated list of
an entry. Every failure names the file and the line. It knows nothing of units, locales or
plural rules; ``PoExtractor`` turns its records into units.
"""

from __future__ import annotations

import os
from collections.abc import Iterator

from pavix._public_home import public_home
from pavix.pavixcore import po_extraction as _native
from pavix.pavixcore import records as _records

__all__ = ["PoEntryRecord", "iter_po_entries", "metadata_from_header"]

_MAX_PO_LINE_BYTES = _native.MAX_PO_LINE_BYTES
_MAX_PO_ENTRY_BYTES = _native.MAX_PO_ENTRY_BYTES
_MAX_PO_ENTRY_LINES = _native.MAX_PO_ENTRY_LINES
_MAX_REPEATED_FIELDS = _native.MAX_REPEATED_FIELDS
_MAX_PLURAL_FORMS = _native.MAX_PLURAL_FORMS

PoEntryRecord = _records.build(
    "pavix.parsers.po.stream",
    globals(),
    "PoEntryRecord",
    {
        "__doc__": "One catalogue entry: its texts decoded, `msgstr_plural` by form index in "
        "the order the indexes first appeared, the comment and flag lines in file order, the "
        "references as (path, line) pairs and the previous-value lines as written."
    },
)


def iter_po_entries(path: str | os.PathLike[str]) -> Iterator[PoEntryRecord]:
    """Lazily, every entry of the catalogue that has a keyword line, in file order.

    The file is opened at the first request and closed at the end, on a failure, or when the
    iterator is closed or released.
    """
    return _native.iter_po_entries(path)


def metadata_from_header(entry: PoEntryRecord) -> dict[str, str]:
    """The "Name: value" fields of a header entry's msgstr, by name in first-seen order."""
    return _native.metadata_from_header(entry)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.po.stream", iter_po_entries, metadata_from_header)
