"""``JsonI18nExtractor``: key/value JSON localisation files read into translation units.

Every string leaf of the nested objects is one unit, its id the member names of its path
joined with "." and made unique ("a", "a#2", ...). Two layouts are read: a one-locale file
(the source) with separate target files of the same shape, one per target locale; and a
multilingual file whose top-level object holds two or more locale roots (members named by
locale tags whose values are objects), one of them the source. Target texts wait in a
private disk spool (``_JsonI18nIndex``) for the source leaves to meet them, so neither the
source nor the targets are held in memory.
"""

from __future__ import annotations

import os
from collections.abc import Callable, Iterator, Mapping

from pavix._formats._shared.tabular import normalize_language_header, parse_base_lang
from pavix._formats.json_i18n.streaming import LocaleRoot, inspect_locale_roots
from pavix._public_home import public_home
from pavix._reading.extractor import ExtractItem, ProjectingExtractor
from pavix._reporting.input_naming import name_input_failure
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix._types.content import TagSyntax
from pavix.pavixcore import json_i18n as _native
from pavix.pavixcore import records as _records

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.projection import ProjectionOptions
    from pavix.data.structure import Data

__all__ = ["JsonI18nExtractor"]

_JsonI18nIndex = _native.JsonI18nIndex


def _may_name_locale(stem: str) -> bool:
    """Whether a file-name stem may name a locale: letters, digits, "_" and "-" (Unicode
    letters and digits included), the first two of them letters."""
    return (
        len(stem) >= 2
        and stem[:2].isalpha()
        and all(character.isalnum() or character in "_-" for character in stem)
    )


def _normalized(locale: str) -> str:
    return normalize_language_header(locale) or locale


def _report_skipped(filepath: str, skipped: int) -> None:
    """Values that are no string hold no unit: a file of them (a language pack whose entries
    are lists) is not read as if it were whole without a word."""
    if skipped:
        # The package logger (and the logging module) load with the first warning.
        from pavix._reporting.logger import logger

        logger.warning(error_text(ErrorCode.json_i18n_leaves_skipped, filepath, skipped))


class JsonI18nExtractor(ProjectingExtractor):
    """Reads a JSON i18n file (and its target files) into (unit id, ``Data``) pairs."""

    native_syntax = TagSyntax.HTML

    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        target_filepath: str | None = None,
        target_filepaths: Mapping[str, str] | None = None,
    ) -> None:
        _records.expect(filepath, str, "str")
        _records.expect(source_locale, str, "str")
        _records.expect(target_locale, (str, type(None)), "str or None")
        _records.expect(target_filepath, (str, type(None)), "str or None")
        self._take(filepath, source_locale, target_locale, target_filepath, target_filepaths)

    @classmethod
    def _checked_by_caller(
        cls,
        filepath: str,
        source_locale: str,
        target_locale: str | None,
        target_filepath: str | None,
        target_filepaths: Mapping[str, str] | None,
    ) -> JsonI18nExtractor:
        """The extractor of a read whose public function has checked the path, the locales
        and the target file."""
        extractor = cls.__new__(cls)
        extractor._take(filepath, source_locale, target_locale, target_filepath, target_filepaths)
        return extractor

    def _take(
        self,
        filepath: str,
        source_locale: str,
        target_locale: str | None,
        target_filepath: str | None,
        target_filepaths: Mapping[str, str] | None,
    ) -> None:
        self.filepath = filepath
        self.source_locale = _normalized(source_locale)
        self.target_locale = None if target_locale is None else _normalized(target_locale)
        self.target_filepath = target_filepath
        self.target_filepaths = dict(target_filepaths) if target_filepaths else {}
        self.source_language: str | None = None
        self.target_language: str | None = None
        self.target_locales: tuple[str, ...] = ()
        self.target_languages: tuple[str, ...] = ()
        self.export_origin = ""
        self.extensions = {"input_format": "json_i18n"}

    def _raw_items(self) -> Iterator[ExtractItem]:
        # A generator, so that nothing is read before the first pair is requested.
        stream, skipped_in_targets = self._extract(_native.UnitStream)
        yield from stream
        _report_skipped(self.filepath, stream.skipped_leaves + skipped_in_targets)

    def materialize(self, projection: ProjectionOptions, bar: Any = None) -> dict[str, Data]:
        """The whole unit map, read, projected and built natively in batches, as collecting
        ``extract`` with ``projection`` gives it; ``bar`` is advanced by each batch."""
        # The file is read as a one-locale file before its layout is known, so that such a
        # file is read once: the native read looks for the locale roots only when a top-level
        # member named by a locale holds an object, and gives them back, having built nothing,
        # when there are two or more. A failure of that read is the layout's to judge: the
        # file's roots are read first, as the layout is chosen before anything else is read.

        def units(*arguments: Any, settle_layout: bool = False) -> tuple[Any, Any]:
            return _native.materialize_units(
                *arguments, projection, self.native_syntax, bar, settle_layout
            )

        layout = self._layout_attributes()
        warnings: list[tuple[str, int]] = []
        failure = None
        try:
            made, _ = self._extract_separate_files(
                lambda *arguments: units(*arguments, settle_layout=True), warnings
            )
        except Exception as error:  # judged below, outside the handler: nothing chains on it
            failure = error
        if failure is not None:
            self._restore_layout_attributes(layout)
            roots = inspect_locale_roots(self.filepath)
            if len(roots) < 2:
                for path, skipped in warnings:
                    _report_skipped(path, skipped)
                raise failure
            made = (None, roots)
        data, counted = made
        if data is None:
            # A multilingual file: read as such, the bar counting from the start again.
            self._restore_layout_attributes(layout)
            if bar is not None:
                bar.restart()
            (data, skipped), skipped_in_targets = self._extract_multilingual(counted, units)
            _report_skipped(self.filepath, skipped + skipped_in_targets)
            return data
        for path, skipped in warnings:
            _report_skipped(path, skipped)
        _report_skipped(self.filepath, counted)
        return data

    _LAYOUT_ATTRIBUTES = (
        "source_locale",
        "target_locale",
        "source_language",
        "target_language",
        "target_locales",
        "target_languages",
    )

    def _layout_attributes(self) -> tuple[Any, ...]:
        """The attributes the choice of a layout sets, as they stand."""
        return tuple(getattr(self, name) for name in self._LAYOUT_ATTRIBUTES)

    def _restore_layout_attributes(self, values: tuple[Any, ...]) -> None:
        for name, value in zip(self._LAYOUT_ATTRIBUTES, values, strict=True):
            setattr(self, name, value)

    def _extract(self, units: Callable[..., Any]) -> tuple[Any, int]:
        """What ``units`` makes of (target index, file, source root, target locales, target
        locale): the unit stream, or the unit map; it owns the index. Beside it, the non-string
        leaves of the file's target roots."""
        roots = inspect_locale_roots(self.filepath)
        if len(roots) >= 2:
            return self._extract_multilingual(roots, units)
        return self._extract_separate_files(units)

    def _extract_separate_files(
        self, units: Callable[..., Any], warnings: list[tuple[str, int]] | None = None
    ) -> Any:
        """The one-locale layout. The non-string leaves of each target file are reported as
        it is loaded, or kept in ``warnings`` (path and count) for the caller to report."""
        self._infer_locale()
        target_files: dict[str, str] = {}
        if self.target_filepath is not None:
            if self.target_locale is None:
                # Read into no locale, the file's texts would reach no unit.
                raise make_error(
                    ErrorCode.cannot_tell_locale_target_file_from, self.target_filepath
                )
            target_files[self.target_locale] = self.target_filepath
        for key, path in self.target_filepaths.items():
            _records.expect(key, str, "str")
            _records.expect(path, str, "str")
            target_files[_normalized(key)] = path
        self._set_target_locales([locale for locale in target_files if locale])

        def load_targets(index: Any) -> int:
            for locale, path in target_files.items():
                try:
                    skipped = index.add_target_file(locale, path)
                except Exception as error:
                    name_input_failure(error, [path])  # the target file, not the source
                    raise
                if warnings is None:
                    _report_skipped(path, skipped)
                else:
                    warnings.append((path, skipped))
            return 0  # the source file holds no target

        return self._units(units, load_targets, None, list(target_files))

    def _extract_multilingual(
        self, locale_roots: tuple[LocaleRoot, ...], units: Callable[..., Any]
    ) -> Any:
        source_root = self._select_multilingual_source(locale_roots)
        self.source_locale = source_root.locale
        self.source_language = parse_base_lang(source_root.locale)
        target_roots = tuple(
            root
            for root in locale_roots
            if root.locale != source_root.locale
            and (self.target_locale is None or root.locale == self.target_locale)
        )
        target_locales = [root.locale for root in target_roots]
        self._set_target_locales(target_locales)

        def load_targets(index: Any) -> int:
            return index.add_multilingual_targets(self.filepath, target_roots)

        return self._units(units, load_targets, source_root, target_locales)

    def _units(self, units, load_targets, source_root, target_files) -> Any:
        """``units`` over a fresh target index, which it removes at its end, and the count
        ``load_targets`` gives."""
        index = _JsonI18nIndex()
        try:
            skipped_in_targets = load_targets(index)
            made = units(index, self.filepath, source_root, target_files, self.target_locale)
            return made, skipped_in_targets
        except BaseException:
            index.close()
            raise

    def _select_multilingual_source(self, roots: tuple[LocaleRoot, ...]) -> LocaleRoot:
        from_name = self._locale_from_filename(self.filepath)
        for wanted in (self.source_locale, from_name):
            for root in roots:
                if root.locale == wanted:
                    return root
        return roots[0]

    @staticmethod
    def _locale_from_filename(filepath: str) -> str | None:
        stem, suffix = os.path.splitext(os.path.basename(os.fspath(filepath)))
        if suffix.lower() != ".json":
            return None
        if not _may_name_locale(stem):
            return None
        return _normalized(stem)

    def _infer_locale(self) -> None:
        if not self.source_locale:
            self.source_locale = self._locale_from_filename(self.filepath) or ""
        if self.source_locale:
            self.source_language = parse_base_lang(self.source_locale)
        if not self.target_locale and self.target_filepath:
            self.target_locale = self._locale_from_filename(self.target_filepath) or (
                self.target_locale
            )
        if self.target_locale:
            self.target_language = parse_base_lang(self.target_locale)

    def _set_target_locales(self, locales: list[str]) -> None:
        if self.target_locale is not None:
            self.target_locales = (self.target_locale,)
            self.target_language = parse_base_lang(self.target_locale)
            self.target_languages = (self.target_language,)
        else:
            self.target_locales = tuple(locales)
            self.target_languages = tuple(parse_base_lang(locale) for locale in locales)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.json_i18n.extraction", JsonI18nExtractor)
