"""``IdmlExtractor``: the paragraphs of an IDML package's Stories read into units.

The package is checked on its ZIP directory before anything is decompressed (sizes, entry
count, names, encryption, links, compression ratios); then each Story, in name order, is
decompressed through a reader bounded by its declared size and parsed as it arrives. Each
paragraph that holds text becomes one unit "<story>:p<N>"; runs with a character style
become paired inline codes.
"""

from __future__ import annotations

from collections.abc import Iterator

from pavix._public_home import public_home
from pavix._reading.extractor import ProjectingExtractor
from pavix._types.content import TagSyntax
from pavix.data.structure import Data
from pavix.pavixcore import page_readers as _native
from pavix.pavixcore import records as _records

__all__ = ["IdmlExtractor"]

ExtractItem = tuple[str, Data]

IDML_NS = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"
IDML_NSMAP = {"idPkg": IDML_NS}

_MAX_ZIP_ENTRIES = _native.MAX_ZIP_ENTRIES
_MAX_COMPRESSED_BYTES = _native.MAX_COMPRESSED_BYTES
_MAX_UNCOMPRESSED_BYTES = _native.MAX_UNCOMPRESSED_BYTES
_MAX_MEMBER_BYTES = _native.MAX_MEMBER_BYTES
_MAX_STORY_BYTES = _native.MAX_STORY_BYTES
_MAX_COMPRESSION_RATIO = _native.MAX_COMPRESSION_RATIO
_MAX_MEMBER_NAME_BYTES = _native.MAX_MEMBER_NAME_BYTES

_validate_member_name = _native.validate_member_name
_is_story = _native.is_story


class IdmlExtractor(ProjectingExtractor):
    """Reads an IDML package into (unit id, ``Data``) pairs, one per paragraph with text."""

    native_syntax = TagSyntax.IDML

    def __init__(self, filepath: str, source_locale: str = "", target_locale: str | None = None):
        _records.expect(filepath, str, "str")
        _records.expect(source_locale, str, "str")
        _records.expect(target_locale, (str, type(None)), "str or None")
        self._set_up(filepath, source_locale, target_locale)

    @classmethod
    def _checked_by_caller(
        cls, filepath: str, source_locale: str, target_locale: str | None
    ) -> IdmlExtractor:
        """The extractor of a read whose public function has checked the path and the
        locales."""
        extractor = cls.__new__(cls)
        extractor._set_up(filepath, source_locale, target_locale)
        return extractor

    def _set_up(self, filepath: str, source_locale: str, target_locale: str | None) -> None:
        self.filepath = filepath
        self.source_locale = source_locale
        self.target_locale = target_locale
        self.source_language: str | None = None
        self.target_language: str | None = None
        self.export_origin = ""
        self.export_timestamp = ""
        self.extensions = {"input_format": "idml", "source_file": filepath, "source_idml": filepath}

    def _raw_items(self) -> Iterator[ExtractItem]:
        # A generator, so that nothing is read before the first pair is requested.
        yield from self._extract()

    def _extract(self) -> Iterator[ExtractItem]:
        """The raw pairs, before projection; the package is opened at the first request."""
        if self.source_locale and self.source_language is None:
            self.source_language = self._base_language(self.source_locale)
        if self.target_locale and self.target_language is None:
            self.target_language = self._base_language(self.target_locale)
        stream = _native.StoryUnitStream(self)
        try:
            yield from stream
        finally:
            stream.close()

    @staticmethod
    def _base_language(locale: str) -> str:
        return locale.replace("_", "-").split("-", 1)[0].lower()


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.idml.extraction", IdmlExtractor)
