"""Inputs with several target languages: separate PO catalogues joined into one document,
and sheets with several target columns split into one document per target locale."""

from __future__ import annotations

from collections.abc import Iterable, Mapping

from pavix._formats.po import importing as _po
from pavix._reading.modes import PoImportMode
from pavix._reading.projection import PlaceholderSyntaxes, _projection_options
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.importers import _options
from pavix.importers._assembly import _close_iterator, _project_data_dict
from pavix.importers._options import _expect_progress
from pavix.importers._readers import _csv_reader, _tabular_options, _xlsx_reader
from pavix.pavixcore import importers as _native
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

__all__ = [
    "_build_csv_structure_for_target",
    "_build_xlsx_structure_for_target",
    "_collect_target_rows",
    "import_csv_targets",
    "import_po_targets",
    "import_xlsx_targets",
    "target_unit_as_target",
]


def target_unit_as_target(unit: Data) -> TargetData:
    """The unit's legacy target as a ``TargetData``: text, status, plural and meta (the
    unit's own records), new copies of its comments and extensions, and no inline content."""
    return _native.target_from_unit(unit)


def import_po_targets(
    source_filepath: str,
    target_filepaths: Mapping[str, str],
    source_locale: str = "",
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """One document from a source catalogue and one catalogue per target locale.

    Units are matched by id; a unit only a target catalogue has is added with its source
    text. Each catalogue is read with ``import_po`` (a bar per file with ``progress``).
    """
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    document = _po._import_po_with(
        source_filepath, source_locale, None, PoImportMode.SOURCE, progress, projection
    )
    locales = []
    for locale, path in target_filepaths.items():
        translated = _po._import_po_with(
            path, document.source_locale, locale, PoImportMode.GETTEXT, progress, projection
        )
        locales.append(locale)
        _native.add_targets(document.data, translated.data, locale)
    document.target_locale = None
    document.target_locales = tuple(locales)
    document.target_language = None
    from pavix.tabular import parse_base_lang  # the locale tables load with the first split

    document.target_languages = tuple(parse_base_lang(locale) for locale in locales)
    return document


def _collect_target_rows(
    rows: Iterable[dict[str, tuple[str, Data]]], desc: str, progress: bool
) -> dict[str, dict[str, Data]]:
    """Per-locale unit maps of the rows; a repeated id merges (``_merge_data``). With
    ``progress`` a bar counts rows. The bar and then the rows are closed in every case."""
    iterator = iter(rows)
    bar = _options._progress_bar(desc) if progress else None
    try:
        return _native.collect_target_rows(iterator, bar)
    finally:
        try:
            if bar is not None:
                bar.close()
        finally:
            _close_iterator(iterator)


def _structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure:
    from pavix.tabular import parse_base_lang

    language = parse_base_lang(target_locale)
    return BaseStructure(
        source_locale=extractor.source_locale,
        target_locale=target_locale,
        data=parsed_data,
        target_locales=(target_locale,),
        export_origin=extractor.export_origin,
        export_timestamp=extractor.export_timestamp,
        source_language=extractor.source_language,
        target_language=language,
        target_languages=(language,),
        extensions=dict(extractor.extensions),
    )


def _build_csv_structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure:
    return _structure_for_target(extractor, target_locale, parsed_data)


def _build_xlsx_structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure:
    return _structure_for_target(extractor, target_locale, parsed_data)


def _split_sheet(reader, desc, progress, build, projection) -> dict[str, BaseStructure]:
    per_locale = _collect_target_rows(reader.extract_target_rows(), desc, progress)
    documents = {}
    for locale in reader.target_locales:
        units = _project_data_dict(per_locale.get(locale, {}), projection, TagSyntax.HTML)
        documents[locale] = build(reader, locale, units)
    return documents


def import_csv_targets(
    filepath: str,
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> dict[str, BaseStructure]:
    """One single-target document per target column of the CSV sheet, by locale."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    options = _tabular_options(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    reader = _csv_reader(filepath, source_locale, None, options)
    return _split_sheet(
        reader, "Parsing CSV", progress, _build_csv_structure_for_target, projection
    )


def import_xlsx_targets(
    filepath: str,
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> dict[str, BaseStructure]:
    """One single-target document per target column of the XLSX worksheet, by locale."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    options = _tabular_options(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        sheet_name=sheet_name,
        sheet_index=sheet_index,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    reader = _xlsx_reader(filepath, source_locale, None, options)
    return _split_sheet(
        reader, "Parsing XLSX", progress, _build_xlsx_structure_for_target, projection
    )
