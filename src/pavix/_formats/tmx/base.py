"""Document-level metadata of a TMX file: languages, origin, timestamp, extensions.

`TmxParser` canonicalises language codes ("en_us" -> "en-US") and, when used on its own,
settles the document's languages from the header and the first units of the file.
"""

from __future__ import annotations

import os

from lxml import etree

from pavix._formats.tmx.header import TmxHeaderParser
from pavix._formats.tmx.xml_utils import clear_element, iterparse_safe, local_name
from pavix._public_home import public_home
from pavix._reporting.logger import logger
from pavix.pavixcore import tmx as _engine

__all__ = ["TmxParser"]

_XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


class TmxParser:
    """The metadata of one TMX file and the locale operations of every TMX code path."""

    def __init__(
        self,
        tmx_file_path: str | os.PathLike[str],
        source_language: str | None = None,
        target_language: str | None = None,
        domain: str | None = None,
        parse_header: bool = True,
    ) -> None:
        self.filepath = tmx_file_path
        self.domain = domain or ""
        self.native_source = source_language or ""
        self.native_target = target_language or ""
        self._requested_target_language = target_language is not None
        self.source_language: str | None = None
        self.source_locale: str | None = None
        self.target_language: str | None = None
        self.target_locale: str | None = None
        self.target_locales: tuple[str, ...] = ()
        self.target_languages: tuple[str, ...] = ()
        self.export_origin = ""
        self.export_timestamp = ""
        self.extensions: dict = {}
        self.header_parser = TmxHeaderParser()
        self._parse_header = parse_header
        self._header_initialized = not parse_header
        self._lang_base_cache: dict[str, str] = {}
        self._locale_cache: dict[str, str] = {}
        if not parse_header:
            self._validate_and_set_languages()
        self.native_source_base = self._base_lang(self.native_source)
        self.native_target_base = self._base_lang(self.native_target)

    def _initialize_from_file(self) -> None:
        """Reads the header and the first units until both languages are known."""
        if self._header_initialized:
            return
        # The file is this method's own: the parse may stop after the first units, and the
        # file is closed then, not when the parser is collected.
        with open(self.filepath, "rb") as source:
            for _event, element in iterparse_safe(source, ("end",), tag=("{*}header", "{*}tu")):
                name = local_name(element.tag)
                if name == "header":
                    self.initialize_from_header_element(element)
                elif name == "tu":
                    self.initialize_from_tu_element(element)
                else:
                    continue
                clear_element(element)
                if self.native_source and self.native_target:
                    break

    def initialize_from_header_element(self, element: etree._Element) -> None:
        if self._header_initialized:
            return
        header = self.header_parser.parse(element)
        self.export_origin = header.origin
        self.export_timestamp = header.timestamp
        self.extensions.update(header.extensions)
        self.native_source = self._take_header_language(
            "source", self.native_source, header.srclang
        )
        self.native_target = self._take_header_language(
            "target", self.native_target, header.tgtlang
        )
        if self.native_source and self.native_target:
            self._finalize_header_initialization()

    def _take_header_language(self, side: str, provided: str, from_header: str) -> str:
        if not provided:
            return from_header
        if from_header and not self._compare_base_lang(provided, from_header):
            logger.warning("Provided %s '%s' mismatches header '%s'", side, provided, from_header)
        return provided

    def initialize_from_tu_element(self, element: etree._Element) -> None:
        if self._header_initialized:
            return
        self._initialize_missing_languages_from_tu(element)
        if self.native_source and self.native_target:
            self._finalize_header_initialization()

    def _finalize_header_initialization(self) -> None:
        self._header_initialized = True
        self._validate_and_set_languages()
        self.native_source_base = self._base_lang(self.native_source)
        self.native_target_base = self._base_lang(self.native_target)
        self._lang_base_cache.clear()
        self._locale_cache.clear()

    def _compare_base_lang(self, lang1: str, lang2: str) -> bool:
        if not lang1 or not lang2:
            return False
        return self._base_lang(lang1) == self._base_lang(lang2)

    def _base_lang(self, lang: str) -> str:
        return _engine.base_language(lang) if lang else ""

    def _cached_base_lang(self, lang: str) -> str:
        base = self._lang_base_cache.get(lang)
        if base is None:
            base = self._lang_base_cache[lang] = self._base_lang(lang)
        return base

    def _initialize_missing_languages_from_tu(self, element: etree._Element) -> None:
        languages = [
            language
            for child in element
            if local_name(child.tag) == "tuv"
            for language in (self._get_xml_lang(child),)
            if language
        ]
        if not self.native_source and languages:
            self.native_source = languages[0]
        if self.native_target:
            return
        for language in languages:
            if not self._compare_base_lang(language, self.native_source):
                self.native_target = language
                return

    def _validate_and_set_languages(self) -> None:
        if self.native_source:
            self.source_language, self.source_locale = self._parse_locale_string(self.native_source)
        if self.native_target:
            self.target_language, self.target_locale = self._parse_locale_string(self.native_target)
            self.target_locales = (self.target_locale,)
            self.target_languages = (self.target_language,)

    def _parse_locale_string(self, lang_string: str) -> tuple[str, str]:
        return _engine.parse_locale(lang_string)

    def _canonical_locale(self, lang_string: str) -> str:
        locale = self._locale_cache.get(lang_string)
        if locale is None:
            locale = self._locale_cache[lang_string] = self._parse_locale_string(lang_string)[1]
        return locale

    def _canonicalize_subtag(self, subtag: str) -> str:
        return _engine.canonical_subtag(subtag)

    def _get_xml_lang(self, element: etree._Element) -> str:
        return element.get(_XML_LANG) or element.get("lang") or ""


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.base", TmxParser)
