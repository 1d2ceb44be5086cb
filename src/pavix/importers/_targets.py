"""Inputs with several target languages: separate PO catalogues joined into one document,
and sheets with several target columns split into one document per target locale."""

from __future__ import annotations

from collections.abc import Iterable, Mapping

from pavix import _operation_records
from pavix._formats._shared.tabular import (
    HeaderMode,
    TabularImportOptions,
    import_options,
    parse_base_lang,
)
from pavix._formats.csv import importing as _csv
from pavix._formats.xlsx import importing as _xlsx
from pavix._reading import options as _options
from pavix._reading.assembly import _close_iterator, _project_data_dict
from pavix._reading.input_failures import names_input
from pavix._reading.modes import PoImportMode
from pavix._reading.projection import PlaceholderSyntaxes, ProjectionOptions
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.importers import _dispatch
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


@names_input("source_filepath", "target_filepaths")
def _import_po_targets_with(
    source_filepath: str,
    target_filepaths: Mapping[str, str],
    source_locale: str,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_po_targets`` with every argument checked by the caller (the target catalogues'
    paths as texts), the projection options as one record."""
    # The catalogues are read as the PO reader's row reads them but for the mode: the
    # source catalogue's msgid is the source, each target catalogue's msgstr its locale's text.
    po = _dispatch._format_reading("PO")
    read, defaults = po.functions["import"], po.defaults["import"]
    source = {"source_locale": source_locale, "mode": PoImportMode.SOURCE, "progress": progress}
    document = read(filepath=source_filepath, **{**defaults, **source}, projection=projection)
    locales = []
    for locale, path in target_filepaths.items():
        target = {
            "source_locale": document.source_locale,
            "target_locale": locale,
            "mode": PoImportMode.GETTEXT,
            "progress": progress,
        }
        translated = read(filepath=path, **{**defaults, **target}, projection=projection)
        locales.append(locale)
        _native.add_targets(document.data, translated.data, locale)
    document.target_locale = None
    document.target_locales = tuple(locales)
    document.target_language = None
    document.target_languages = tuple(parse_base_lang(locale) for locale in locales)
    return document


def _collect_target_rows(
    rows: Iterable[dict[str, tuple[str, Data]]], desc: str, progress: bool
) -> dict[str, dict[str, Data]]:
    """Per-locale unit maps of the rows; a repeated id merges (``_merge_data``). With
    ``progress`` a bar counts rows. The bar and then the rows are closed in every case."""
    iterator = iter(rows)
    try:
        with _options._ShownProgress(desc, progress) as bar:
            return _native.collect_target_rows(iterator, bar)
    finally:
        _close_iterator(iterator)


def _structure_for_target(
    extractor: Any, target_locale: str, parsed_data: dict[str, Data]
) -> BaseStructure:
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


@names_input("filepath")
def _import_csv_targets_with(
    filepath: str,
    source_locale: str,
    progress: bool,
    options: TabularImportOptions,
    projection: ProjectionOptions,
) -> dict[str, BaseStructure]:
    """``import_csv_targets`` with every argument checked by the caller, the tabular and the
    projection options each as one record."""
    reader = _csv.READER.open_checked_by_caller(filepath, source_locale, None, options)
    return _split_sheet(
        reader, _csv.READER.desc, progress, _build_csv_structure_for_target, projection
    )


@names_input("filepath")
def _import_xlsx_targets_with(
    filepath: str,
    source_locale: str,
    progress: bool,
    options: TabularImportOptions,
    projection: ProjectionOptions,
) -> dict[str, BaseStructure]:
    """``import_xlsx_targets`` with every argument checked by the caller, the tabular and the
    projection options each as one record."""
    reader = _xlsx.READER.open_checked_by_caller(filepath, source_locale, None, options)
    return _split_sheet(
        reader, _xlsx.READER.desc, progress, _build_xlsx_structure_for_target, projection
    )


# Each function checks its arguments once, by its row (the target catalogues' mapping handed
# on as a new one of their paths' texts), and calls the function doing the work by name with
# the tabular choices made into one record, which reads their values, and the projection
# options into another.
_checks = _operation_records.checkers(
    "import_po_targets", "import_csv_targets", "import_xlsx_targets"
)


# import_po_targets, import_csv_targets and import_xlsx_targets.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_operations(["import_po_targets", "import_csv_targets", "import_xlsx_targets"])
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
    (
        source_filepath,
        target_filepaths,
        source_locale,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_po_targets(
        source_filepath,
        target_filepaths,
        source_locale,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_po_targets_with(
        source_filepath=source_filepath,
        target_filepaths=target_filepaths,
        source_locale=source_locale,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_csv_targets(
    filepath: str,
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: HeaderMode | str = "auto",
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
    _checks.import_csv_targets(
        filepath,
        source_locale,
        progress,
        header_mode,
        include_header_as_data,
        source_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_csv_targets_with(
        filepath=filepath,
        source_locale=source_locale,
        progress=progress,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column="auto",
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_xlsx_targets(
    filepath: str,
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: HeaderMode | str = "auto",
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
    _checks.import_xlsx_targets(
        filepath,
        source_locale,
        progress,
        header_mode,
        include_header_as_data,
        source_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_xlsx_targets_with(
        filepath=filepath,
        source_locale=source_locale,
        progress=progress,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column="auto",
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


# End of the functions made from the rows.
