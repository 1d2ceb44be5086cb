"""``PoExtractor``: gettext PO and POT catalogues read into translation units.

One unit per singular entry; a plural entry gives a base unit and one unit per further
plural form. The header entry becomes the extractor's document metadata. Unit ids are the
msgid (or "po-" and the entry's number when a context or an unsafe character rules the
msgid out), made unique within one run by a registry that moves to a private disk spool
(``_PoIdIndex``) once it outgrows its memory bounds.
"""

from __future__ import annotations

from collections.abc import Iterator

from pavix._public_home import public_home
from pavix._reading.extractor import ExtractItem, ProjectingExtractor
from pavix._reading.modes import PoImportMode, normalize_po_import_mode
from pavix._types.content import TagSyntax
from pavix.pavixcore import po_extraction as _native
from pavix.pavixcore import records as _records

__all__ = ["PoImportMode", "normalize_po_import_mode", "PoExtractor"]

# The registry holds this many ids, and this many UTF-8 bytes of id text, in memory; the
# registration that would pass either moves it to its disk spool.
_PO_ID_MEMORY_COUNT = _native.PO_ID_MEMORY_COUNT
_PO_ID_MEMORY_BYTES = _native.PO_ID_MEMORY_BYTES

_PoIdIndex = _native.PoIdIndex


class PoExtractor(ProjectingExtractor):
    """Reads a PO or POT catalogue into (unit id, ``Data``) pairs."""

    native_syntax = TagSyntax.HTML

    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        mode: PoImportMode = PoImportMode.AUTO,
    ) -> None:
        _records.expect(filepath, str, "str")
        _records.expect(source_locale, str, "str")
        _records.expect(target_locale, (str, type(None)), "str or None")
        _records.expect(mode, PoImportMode, "PoImportMode")
        if mode is PoImportMode.AUTO:
            mode = (
                PoImportMode.SOURCE if filepath.lower().endswith(".pot") else PoImportMode.GETTEXT
            )
        else:
            # An alias reads as the mode it stands for.
            mode = normalize_po_import_mode(mode)
        self.filepath = filepath
        self.source_locale = source_locale
        self.target_locale = target_locale
        self.mode = mode
        self.source_language: str | None = None
        self.target_language: str | None = None
        self.export_origin = ""
        self.extensions = {"input_format": "po"}

    def _raw_items(self) -> Iterator[ExtractItem]:
        # A generator, so that nothing is read before the first pair is requested.
        yield from self._extract()

    def _extract(self) -> Iterator[ExtractItem]:
        """The raw pairs, before projection; nothing is read before the first request."""
        return _native.UnitStream(self)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.po.extraction", PoExtractor)
