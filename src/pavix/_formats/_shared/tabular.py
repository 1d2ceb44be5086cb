"""The one rule set that maps the columns of a sheet (a CSV file or an XLSX worksheet) to the
parts of a translation unit and back.

Import side: ``build_import_options`` turns a caller's keywords into ``TabularImportOptions``
(checked by its row, ``import_options`` makes the record of checked ones);
``resolve_tabular_layout`` reads a sheet's first row into a ``ResolvedTabularLayout`` once
(``resolved_layout`` for choices checked already);
``make_tabular_data`` turns each row into a unit (natively, as the readers do in batches).
Language headers and file names are read by ``normalize_language_header``, ``parse_base_lang``
and ``infer_locales_from_filename``. Export side: ``build_export_options``,
``export_fieldnames``, ``iter_items`` and ``export_record`` give the writers their columns.
"""

from __future__ import annotations

import functools
import sys
import types
from collections.abc import Iterable, Iterator, Mapping, Sequence

from pavix import _operation_records
from pavix._enumeration import enumeration as _enumeration
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, make_error
from pavix.compat import StrEnum
from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
    TranslationStatus,
)
from pavix.pavixcore import lang_codes as _lang_tables
from pavix.pavixcore import records as _records
from pavix.pavixcore import tabular as _native
from pavix.pavixcore import tabular_export as _export
from pavix.pavixcore import tabular_rows as _rows

# The public path the records are described under (the native record table) and where this
# module's classes and functions are named, printed and pickled.
_PUBLIC_HOME = "pavix.tabular"

# Enumerations first: the records' defaults name their members.
__all__ = [
    "ColumnSelectorMode",
    "ExportHeaderStyle",
    "HeaderMode",
    "ColumnSelector",
    "ResolvedTabularLayout",
    "Structure",
    "TabularExportOptions",
    "TabularImportOptions",
    "build_export_options",
    "build_import_options",
    "column_reference_to_index",
    "ensure_single_target",
    "export_fieldnames",
    "export_record",
    "infer_locales_from_filename",
    "iter_items",
    "make_tabular_data",
    "normalize_language_header",
    "parse_base_lang",
    "parse_status",
    "resolve_tabular_layout",
    "selector_from_user",
]


@_enumeration(StrEnum)
class HeaderMode:
    """Whether the first row of a sheet is a header."""

    AUTO = "auto"
    PRESENT = "present"
    ABSENT = "absent"


@_enumeration(StrEnum)
class ColumnSelectorMode:
    """How one column is chosen."""

    AUTO = "auto"
    NAME = "name"
    INDEX = "index"
    ABSENT = "absent"


@_enumeration(StrEnum)
class ExportHeaderStyle:
    """How the source and target columns of an export are named."""

    GENERIC = "generic"
    LOCALE = "locale"


def _auto(cls):
    return cls()


def _name_selector(cls, name: str):
    return cls(mode=ColumnSelectorMode.NAME, name=name, index=-1)


def _index_selector(cls, index: int):
    return cls(mode=ColumnSelectorMode.INDEX, name="", index=index)


def _absent(cls):
    return cls(mode=ColumnSelectorMode.ABSENT, name="", index=-1)


ColumnSelector = _records.build(
    _PUBLIC_HOME,
    globals(),
    "ColumnSelector",
    {
        "auto": classmethod(_auto),
        "name_selector": classmethod(_name_selector),
        "index_selector": classmethod(_index_selector),
        "absent": classmethod(_absent),
    },
)
TabularImportOptions = _records.build(_PUBLIC_HOME, globals(), "TabularImportOptions")
ResolvedTabularLayout = _records.build(_PUBLIC_HOME, globals(), "ResolvedTabularLayout")
TabularExportOptions = _records.build(_PUBLIC_HOME, globals(), "TabularExportOptions")
del _auto, _name_selector, _index_selector, _absent

Structure = BaseStructure | StreamingStructure

_METADATA_ALIASES = {role: role for role in ("id", "source", "target", "status", "comment")}
_STATUS_BY_VALUE = {member.value: member for member in TranslationStatus}


def _quoted(value: str) -> str:
    return repr(value)


# ---- import options and column selectors ------------------------------------------------


def _looks_like_column_reference(value: str) -> bool:
    text = value.strip()
    if not (text.isascii() and text.isalpha()):
        return False
    if len(text) == 1:
        return True
    if len(text) > 3:
        return False
    return text.isupper()


def column_reference_to_index(value: str) -> int:
    """The 0-based column of spreadsheet letters: A is 0, AB 27, XFD 16383."""
    _records.expect(value, str, "str")
    text = value.strip().upper()
    if not _looks_like_column_reference(text):
        raise make_error(ErrorCode.column_reference_must_use_spreadsheet_letters, _quoted(value))
    index = 0
    for letter in text:
        index = index * 26 + (ord(letter) - ord("A") + 1)
    return index - 1


def selector_from_user(value: str, *, allow_absent: bool = True) -> ColumnSelector:
    """The column choice a caller's text names: auto, absent words, letters or a header."""
    _records.expect(value, str, "str")
    return _selector(value, allow_absent=allow_absent)


def _selector(value: str, *, allow_absent: bool = True) -> ColumnSelector:
    """``selector_from_user`` of a text checked already."""
    text = value.strip()
    key = text.lower()
    if not text or key == "auto":
        return ColumnSelector.auto()
    if allow_absent and key in ("absent", "false", "none", "off"):
        return ColumnSelector.absent()
    if _looks_like_column_reference(text):
        return ColumnSelector.index_selector(column_reference_to_index(text))
    return ColumnSelector.name_selector(text)


def _target_selectors_from_user(
    target_column: str, target_columns: Mapping[str, str] | None
) -> dict[str, ColumnSelector]:
    if target_columns:
        result: dict[str, ColumnSelector] = {}
        for key, value in target_columns.items():
            _records.expect(key, str, "str")
            _records.expect(value, str, "str")
            if _looks_like_column_reference(key):
                result[value] = _selector(key, allow_absent=False)
            else:
                result[key] = _selector(value, allow_absent=False)
        return result
    if target_column.strip().lower() == "auto":
        return {}
    return {"": _selector(target_column, allow_absent=False)}


# The checks of the caller's keywords, by their row.
_checks = _operation_records.checkers("build_import_options")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_operations(["build_import_options"], "import_options")
def build_import_options(
    *,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
) -> TabularImportOptions:
    """The import options of a CSV or XLSX read from the caller's keywords."""
    _checks.build_import_options(
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
    )
    return import_options(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        sheet_name=sheet_name,
        sheet_index=sheet_index,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )


# End of the functions made from the rows.


def import_options(
    *,
    header_mode: str,
    include_header_as_data: bool,
    source_column: str,
    target_column: str,
    target_columns: Mapping[str, str] | None,
    id_column: str,
    status_column: str,
    comment_column: str,
    sheet_name: str,
    sheet_index: int,
    preserve_extra_columns: bool,
    strict_language_headers: bool,
) -> TabularImportOptions:
    """The import options record of keywords a caller checked already; the header mode and
    the column selectors are still read here, their values being refused by what they are."""
    mode = HeaderMode(header_mode)
    source = _selector(source_column, allow_absent=False)
    targets = _target_selectors_from_user(target_column, target_columns)
    return TabularImportOptions(
        header_mode=mode,
        include_header_as_data=include_header_as_data,
        source_column=source,
        target_columns=targets,
        id_column=_selector(id_column),
        status_column=_selector(status_column),
        comment_column=_selector(comment_column),
        sheet_name=sheet_name,
        sheet_index=sheet_index,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )


# ---- language headers and locales -------------------------------------------------------


def normalize_language_header(value: str) -> str:
    """The canonical tag of ``value`` ("EN_us" gives "en-US"), or "" when it is no tag."""
    return _native.normalize_language_header(value)


def parse_base_lang(locale: str) -> str:
    """The part of ``locale`` before its first "-" or "_", lower-cased ("en_US" gives "en")."""
    return locale.replace("_", "-").partition("-")[0].lower()


def _filename_locale_pair(source: str, target: str) -> tuple[str, str | None]:
    source_tag = normalize_language_header(source)
    target_tag = normalize_language_header(target)
    if source_tag and target_tag:
        return source_tag, target_tag
    return "", None


def infer_locales_from_filename(filepath: str) -> tuple[str, str | None]:
    """The (source, target) locales a file named after its pair gives (en-de.csv)."""
    _records.expect(filepath, str, "str")
    return inferred_locales(filepath)


def inferred_locales(filepath: str) -> tuple[str, str | None]:
    """``infer_locales_from_filename`` of a path checked already."""
    name = filepath.rpartition("/")[2]
    stem = name.rpartition(".")[0] if "." in name else name
    for separator in ("-", "_"):
        if separator not in stem:
            continue
        parts = stem.split(separator)
        if len(parts) == 2:
            return _filename_locale_pair(parts[0], parts[1])
        if len(parts) == 4:
            return _filename_locale_pair(separator.join(parts[:2]), separator.join(parts[2:]))
    return "", None


def _canonical_locale(locale: str) -> str:
    return normalize_language_header(locale) or locale


def _locale_header(value: str) -> str:
    """The canonical tag of a header written as a locale whatever its code, as catalogues
    write the codes the language table lacks (``ast``, ``cak``, ``xx``); "" otherwise."""
    return _native.locale_header(value)


def _match_locale(locale: str, language_columns: Mapping[str, int]) -> int:
    return _matched_column(locale, _canonical_locale(locale), language_columns)


def _matched_column(locale: str, canonical: str, language_columns: Mapping[str, int]) -> int:
    """``_match_locale`` of ``locale``, whose canonical tag is ``canonical``."""
    if not locale:
        return -1
    exact = language_columns.get(canonical)
    if exact is not None:
        return exact
    base = parse_base_lang(locale)
    found = [column for tag, column in language_columns.items() if parse_base_lang(tag) == base]
    return found[0] if len(found) == 1 else -1


# ---- layout resolution -------------------------------------------------------------------


def _normalize_header_cells(raw_header_cells: Sequence[str]) -> list[str]:
    cells = [cell.strip() for cell in raw_header_cells]
    if cells:
        cells[0] = cells[0].lstrip("\ufeff")
    return cells


def _metadata_columns(header_cells: Sequence[str]) -> dict[str, int]:
    found: dict[str, int] = {}
    for index, cell in enumerate(header_cells):
        role = _METADATA_ALIASES.get(cell.strip().lower())
        if role is not None and role not in found:
            found[role] = index
    return found


# The review layout names the translation column of each locale "target_" and the locale.
_TARGET_PREFIX = "target_"


def _language_columns(
    header_cells: Sequence[str], metadata_columns: Mapping[str, int], options
) -> tuple[dict[str, int], dict[str, int], set[int], dict[str, int]]:
    """The language columns of a header row, by their canonical tags: those a header names
    by a language the table knows, or by "target_" and any locale (the review layout's, never
    the source); then those whose header only has the form of a locale (an unknown or
    three-letter code, ``cak``), which the locale layout alone reads; the "target_" columns'
    indexes; and the columns a "target_" column of their locale stands beside (the source
    column of a sheet translating a language into itself), which may be the source alone."""
    taken = set(metadata_columns.values())
    columns: dict[str, int] = {}
    loose: dict[str, int] = {}
    prefixed: set[int] = set()
    beside_prefixed: dict[str, int] = {}
    for index, cell in enumerate(header_cells):
        if index in taken:
            continue
        found = columns
        tag = normalize_language_header(cell)
        if not tag and cell[: len(_TARGET_PREFIX)].lower() == _TARGET_PREFIX:
            tag = _locale_header(cell[len(_TARGET_PREFIX) :])
            if tag:
                prefixed.add(index)
        if not tag:
            tag = _locale_header(cell)
            found = loose
        if not tag:
            continue
        known = columns.get(tag, loose.get(tag))
        if (
            found is columns
            and tag in columns
            and (known in prefixed) != (index in prefixed)
            and tag not in beside_prefixed
        ):
            # A locale's plain column and its "target_" column: the plain one may be the
            # source, the other is its translation.
            beside_prefixed[tag] = index if known in prefixed else known
            columns[tag] = known if known in prefixed else index
            continue
        if known is not None and options.strict_language_headers:
            raise make_error(ErrorCode.duplicate_language_header_ambiguous, _quoted(tag))
        found[tag] = index
    return columns, loose, prefixed, beside_prefixed


def _has_header(header_mode, metadata_columns, language_columns) -> bool:
    if header_mode is HeaderMode.PRESENT:
        return True
    if header_mode is HeaderMode.ABSENT:
        return False
    return bool(metadata_columns or language_columns)


def _resolve_selector(selector, has_header, header_cells, width, role, format_label) -> int:
    mode = selector.mode
    if mode in (ColumnSelectorMode.AUTO, ColumnSelectorMode.ABSENT):
        return -1
    title = role.capitalize()
    if mode is ColumnSelectorMode.INDEX:
        if 0 <= selector.index < width:
            return selector.index
        raise make_error(
            ErrorCode.column_index_outside_row_width, title, selector.index, format_label
        )
    if not has_header:
        raise make_error(
            ErrorCode.column_selector_requires_header_row, title, _quoted(selector.name)
        )
    wanted = selector.name.strip().lower()
    for index, cell in enumerate(header_cells):
        if cell.strip().lower() == wanted:
            return index
    raise make_error(ErrorCode.column_selector_does_not_resolve, title, _quoted(selector.name))


def _resolve_optional_column(
    selector, role, has_header, header_cells, metadata_columns, width, format_label
) -> int:
    if selector.mode is ColumnSelectorMode.AUTO:
        return metadata_columns.get(role, -1) if has_header else -1
    return _resolve_selector(selector, has_header, header_cells, width, role, format_label)


def _resolve_source_column(
    selector,
    has_header,
    header_cells,
    metadata_columns,
    language_columns,
    source,
    width,
    format_label,
) -> int:
    chosen = _resolve_selector(selector, has_header, header_cells, width, "source", format_label)
    if chosen >= 0:
        return chosen
    if not has_header:
        return 0
    matched = _matched_column(*source, language_columns)
    if matched >= 0:
        return matched
    if "source" in metadata_columns:
        return metadata_columns["source"]
    if language_columns:
        return next(iter(language_columns.values()))
    taken = set(metadata_columns.values())
    for index in range(width):
        if index not in taken:
            return index
    return 0


def _resolve_target_columns(
    selectors,
    has_header,
    header_cells,
    metadata_columns,
    language_columns,
    source_column,
    target,
    width,
    format_label,
) -> dict[str, int]:
    target_locale, target_tag = target
    if selectors:
        targets: dict[str, int] = {}
        for locale, selector in selectors.items():
            if not locale and target_locale is not None:
                key, stored = target
            else:
                key, stored = locale, _canonical_locale(locale)
            column = _resolve_selector(
                selector, has_header, header_cells, width, "target", format_label
            )
            if column < 0:
                raise make_error(ErrorCode.target_column_selector_does_not_resolve, _quoted(key))
            targets[stored] = column
        return targets
    if not has_header:
        return {}
    if target_locale is not None:
        matched = _matched_column(target_locale, target_tag, language_columns)
        if matched >= 0:
            return {target_tag: matched}
        if "target" in metadata_columns:
            return {target_tag: metadata_columns["target"]}
        return {}
    if "target" in metadata_columns:
        return {"": metadata_columns["target"]}
    return {tag: column for tag, column in language_columns.items() if column != source_column}


def _loose_target_columns(
    loose, has_header, metadata_columns, source_column, target, targets
) -> dict[str, int]:
    """The translation columns of the locale layout whose headers only have the form of a
    locale (an unknown or three-letter code): read in a header row that names a metadata
    column, where no other column holds translations; the one of the caller's target locale
    (``target``, the locale and its canonical tag), else those after the source column, as
    the locale layout writes them."""
    if targets or not loose or not has_header or not metadata_columns:
        return {}
    target_locale, target_tag = target
    if target_locale is not None:
        matched = _matched_column(target_locale, target_tag, loose)
        return {target_tag: matched} if matched >= 0 else {}
    return {tag: column for tag, column in loose.items() if column > source_column}


def _resolve_source_locale(source_tag, source_column, language_columns) -> str:
    for tag, column in language_columns.items():
        if column == source_column:
            return tag
    return source_tag


def _resolve_target_locale(target_tag, targets) -> str | None:
    if target_tag is not None:
        return target_tag
    if len(targets) == 1:
        key = next(iter(targets))
        return key or None
    return None


def _resolve_target_locales(target_tag, targets) -> tuple[str, ...]:
    if target_tag is not None:
        return (target_tag,)
    return tuple(key for key in targets if key)


def _extra_columns(header_cells, width, used_columns, preserve) -> dict[str, int]:
    if not preserve:
        return {}
    extras: dict[str, int] = {}
    for index in range(width):
        if index in used_columns:
            continue
        header = header_cells[index] if index < len(header_cells) else ""
        extras[header or f"column_{index}"] = index
    return extras


def resolve_tabular_layout(
    raw_header_cells: Sequence[str],
    row_width: int,
    options: TabularImportOptions,
    source_locale: str,
    target_locale: str | None,
    format_label: str,
) -> ResolvedTabularLayout:
    """The columns of a sheet from its first row and the caller's choices."""
    _records.expect(options, TabularImportOptions, "TabularImportOptions")
    _records.expect(source_locale, str, "str")
    _records.expect(target_locale, (str, type(None)), "str or None")
    _records.expect(format_label, str, "str")
    if type(row_width) is not int:
        raise make_error(ErrorCode.expected_int_got, type(row_width).__name__)
    return resolved_layout(
        raw_header_cells, row_width, options, source_locale, target_locale, format_label
    )


def resolved_layout(
    raw_header_cells: Sequence[str],
    row_width: int,
    options: TabularImportOptions,
    source_locale: str,
    target_locale: str | None,
    format_label: str,
) -> ResolvedTabularLayout:
    """``resolve_tabular_layout`` of a caller's choices checked already (the header cells,
    read from the sheet, are checked here)."""
    for cell in raw_header_cells:
        _records.expect(cell, str, "str")
    header_cells = _normalize_header_cells(raw_header_cells)
    metadata = _metadata_columns(header_cells)
    languages, loose, prefixed, beside_prefixed = _language_columns(header_cells, metadata, options)
    has_header = _has_header(options.header_mode, metadata, languages)
    if options.header_mode is HeaderMode.PRESENT and not raw_header_cells:
        raise make_error(ErrorCode.header_row_required_but_file_empty, format_label.upper())
    width = max(row_width, len(header_cells), 1)
    # Each locale with its canonical tag, read once.
    source = (source_locale, _canonical_locale(source_locale) if source_locale else "")
    target_tag = _canonical_locale(target_locale) if target_locale is not None else None
    source_column = _resolve_source_column(
        options.source_column,
        has_header,
        header_cells,
        metadata,
        dict(
            sorted(
                [
                    *((tag, column) for tag, column in languages.items() if column not in prefixed),
                    *beside_prefixed.items(),
                ],
                key=lambda pair: pair[1],
            )
        ),
        source,
        width,
        format_label,
    )
    targets = _resolve_target_columns(
        options.target_columns,
        has_header,
        header_cells,
        metadata,
        languages,
        source_column,
        (target_locale, target_tag),
        width,
        format_label,
    )
    if not options.target_columns:
        loose_targets = _loose_target_columns(
            loose, has_header, metadata, source_column, (target_locale, target_tag), targets
        )
        if loose_targets:
            targets = loose_targets
            languages = {**languages, **loose}
    resolved_source = _resolve_source_locale(
        source[1], source_column, {**languages, **beside_prefixed}
    )
    resolved_target = _resolve_target_locale(target_tag, targets)
    resolved_targets = _resolve_target_locales(target_tag, targets)
    optional = {
        role: _resolve_optional_column(
            getattr(options, f"{role}_column"),
            role,
            has_header,
            header_cells,
            metadata,
            width,
            format_label,
        )
        for role in ("id", "status", "comment")
    }
    used = {source_column, *optional.values(), *targets.values()}
    extras = _extra_columns(
        header_cells, width, used, has_header and options.preserve_extra_columns
    )
    return ResolvedTabularLayout(
        has_header=has_header,
        include_header_as_data=options.include_header_as_data,
        source_column=source_column,
        target_columns=targets,
        id_column=optional["id"],
        status_column=optional["status"],
        comment_column=optional["comment"],
        extra_columns=extras,
        source_locale=resolved_source,
        target_locale=resolved_target,
        target_locales=resolved_targets,
        source_language=parse_base_lang(resolved_source) if resolved_source else None,
        target_language=parse_base_lang(resolved_target) if resolved_target else None,
        target_languages=tuple(parse_base_lang(locale) for locale in resolved_targets),
    )


# ---- unit building ------------------------------------------------------------------------


make_tabular_data = _rows.make_tabular_data


@functools.lru_cache(maxsize=64)
def _parse_status_cached(value: str) -> TranslationStatus:
    key = value.strip().lower()
    if not key:
        return TranslationStatus.UNKNOWN
    return _STATUS_BY_VALUE.get(key, TranslationStatus.UNKNOWN)


def parse_status(value: str) -> TranslationStatus:
    """The status a status cell names; ``unknown`` for anything but the seven words."""
    _records.expect(value, str, "str")
    if not value:
        return TranslationStatus.UNKNOWN
    return _parse_status_cached(value)


def ensure_single_target(layout: ResolvedTabularLayout, requested_target: str | None) -> str | None:
    """The layout's single target locale, whatever was requested."""
    return layout.target_locale


# ---- export layout -----------------------------------------------------------------------


def build_export_options(
    *,
    header_style: str = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: Iterable[str] = (),
) -> TabularExportOptions:
    """The export options of a CSV or XLSX writer from its keywords."""
    _records.expect(header_style, str, "str")
    # An integer is no switch: only True or False (bool cannot be subclassed).
    for switch in (write_header, include_id, include_status, include_comment, include_target):
        _records.expect(switch, bool, "bool")
    _records.expect(source_column_name, str, "str")
    _records.expect(target_column_name, str, "str")
    return export_options(
        header_style=header_style,
        write_header=write_header,
        source_column_name=source_column_name,
        target_column_name=target_column_name,
        include_id=include_id,
        include_status=include_status,
        include_comment=include_comment,
        include_target=include_target,
        column_order=column_order,
    )


def export_options(
    *,
    header_style: str,
    write_header: bool,
    source_column_name: str,
    target_column_name: str,
    include_id: bool,
    include_status: bool,
    include_comment: bool,
    include_target: bool,
    column_order: Iterable[str],
) -> TabularExportOptions:
    """The export options record of keywords a caller checked already (an unknown header
    style is still refused here, by the record, which lists the styles: it is a value, not a
    type)."""
    return TabularExportOptions(
        header_style=str(header_style),
        write_header=write_header,
        source_column_name=source_column_name,
        target_column_name=target_column_name,
        include_id=include_id,
        include_status=include_status,
        include_comment=include_comment,
        include_target=include_target,
        column_order=tuple(column_order),
    )


def _document_target_locales(document) -> tuple[str, ...]:
    if document.target_locales:
        return tuple(document.target_locales)
    if document.target_locale is not None:
        return (document.target_locale,)
    return ()


def _source_export_name(document, options) -> str:
    if options.source_column_name:
        return options.source_column_name
    if options.header_style is ExportHeaderStyle.LOCALE and document.source_locale:
        return document.source_locale
    return "source"


def _target_export_name(document, options) -> str:
    if options.target_column_name:
        return options.target_column_name
    if options.header_style is ExportHeaderStyle.LOCALE and document.target_locale:
        return _locale_column_name(document, options, document.target_locale)
    return "target"


def _target_export_name_for_locale(document, options, locale: str) -> str:
    if len(_document_target_locales(document)) == 1:
        return _target_export_name(document, options)
    if options.header_style is ExportHeaderStyle.LOCALE:
        return _locale_column_name(document, options, locale)
    return f"target_{locale}"


def _locale_column_name(document, options, locale: str) -> str:
    """The locale layout's name of a translation column: the locale, unless the source
    column has that name (a language translated into itself), when it is "target_" and the
    locale, so that the sheet reads back."""
    source = _source_export_name(document, options)
    if _canonical_locale(locale).lower() == _canonical_locale(source).lower():
        return f"{_TARGET_PREFIX}{locale}"
    return locale


def _default_columns(
    document: Structure, options: TabularExportOptions
) -> list[tuple[str, tuple[str, str]]]:
    """The columns of an export without a column order: (name, (part, locale)) by position,
    so a locale column whose name is also a reserved name ("id" is Indonesian) keeps its own
    part beside the unit-id column."""
    columns = [("id", ("id", ""))] if options.include_id else []
    columns.append((_source_export_name(document, options), ("source", "")))
    if options.include_target:
        # Without a target locale the units' own targets still have a column: a sheet read
        # as "source,target" is written back as it was read.
        locales = _document_target_locales(document)
        if len(locales) > 1 and not options.target_column_name:
            columns.extend(
                (_target_export_name_for_locale(document, options, locale), ("locale", locale))
                for locale in locales
            )
        else:
            part = ("locale", locales[0]) if len(locales) == 1 else ("target", "")
            columns.append((_target_export_name(document, options), part))
    if options.include_status:
        columns.append(("status", ("status", "")))
    if options.include_comment:
        columns.append(("comment", ("comment", "")))
    return columns


def export_fieldnames(document: Structure, options: TabularExportOptions) -> list[str]:
    """The column names of an export, in order."""
    if options.column_order:
        return list(options.column_order)
    return [name for name, _part in _default_columns(document, options)]


def iter_items(document: Structure) -> Iterator[tuple[str, Data]]:
    """The (unit id, Data) pairs of a document: a live view, or a stream's one pass."""
    if isinstance(document, BaseStructure):
        return document.data.items()
    if isinstance(document, StreamingStructure):
        return document.items
    raise make_error(
        ErrorCode.expected_basestructure_streamingstructure_got, type(document).__name__
    )


def _export_columns(
    document: Structure, fieldnames: Sequence[str], options: TabularExportOptions
) -> list[tuple[str, str]]:
    """The part of a unit each column holds, as (part, locale) pairs for the native rows:
    a column is named by the last rule that names it, and the reserved columns keep their
    own parts, so a column named after a locale ("id" is Indonesian) never replaces the unit
    id, the source, the status or the comment. Without a column order the columns are the
    default ones, taken by position."""
    if not options.column_order:
        default = _default_columns(document, options)
        if [name for name, _part in default] == list(fieldnames):
            return [part for _name, part in default]
    parts: dict[str, tuple[str, str]] = {
        "id": ("id", ""),
        _source_export_name(document, options): ("source", ""),
        "source": ("source", ""),
        _target_export_name(document, options): ("target", ""),
        "target": ("target", ""),
        "status": ("status", ""),
        "comment": ("comment", ""),
    }
    for locale in _document_target_locales(document):
        parts[_target_export_name_for_locale(document, options, locale)] = ("locale", locale)
        parts[locale] = ("locale", locale)
    for reserved in ("id", "source", "status", "comment"):
        parts[reserved] = (reserved, "")
    columns = []
    for name in fieldnames:
        _records.expect(name, str, "str")
        columns.append(parts.get(name, ("", "")))
    return columns


def export_record(
    document: Structure,
    unit_id: str,
    unit: Data,
    fieldnames: Sequence[str],
    options: TabularExportOptions,
) -> dict[str, str]:
    """One unit as one row: each column name mapped to its cell text."""
    columns = _export_columns(document, fieldnames, options)
    cells = _export.project_row(
        columns, document.target_locale is None, document.target_locale, unit_id, unit
    )
    # A name used twice (the unit-id column and Indonesian's) keeps its first column's cell.
    record: dict[str, str] = {}
    for name, cell in zip(fieldnames, cells, strict=True):
        record.setdefault(name, cell)
    return record


# The records are built under the public path already; the rest is named there too.
public_home(
    _PUBLIC_HOME,
    *(
        value
        for name in __all__
        if getattr(value := globals()[name], "__module__", None) == __name__
    ),
)


class _TabularModule(types.ModuleType):
    """This module, whose language codes are made when first asked for: a table of hundreds
    of names that no read needs (language headers are read natively), whose binding a sheet
    read would otherwise fill. (A module ``__getattr__`` serving them would run at each
    ``from`` import of this module a call makes: the import system asks for ``__path__``.)"""

    @functools.cached_property
    def _LANGUAGE_CODES(self) -> frozenset[str]:
        definitions = _lang_tables.language_definitions()
        return frozenset(code.rstrip("_").lower() for code, _ in definitions)


sys.modules[__name__].__class__ = _TabularModule
