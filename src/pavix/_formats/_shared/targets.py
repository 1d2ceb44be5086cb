"""What the readings of several target languages share: the rows of a sheet with several
target columns split into one single-target document per locale, and a unit's legacy target
as a ``TargetData``. The operations themselves are their formats' (``import_po_targets`` in
``pavix._formats.po.importing``, the sheets' beside theirs)."""

from __future__ import annotations

from collections.abc import Iterable

from pavix._formats._shared.tabular import parse_base_lang
from pavix._reading import options as _options
from pavix._reading.assembly import _close_iterator, _project_data_dict
from pavix._types.content import TagSyntax
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.pavixcore import importers as _native

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Callable
    from typing import Any

    from pavix._reading.projection import ProjectionOptions

# What the import pipeline serves by name; ``split_sheet`` is the sheets' importing modules' own.
__all__ = [
    "_build_csv_structure_for_target",
    "_build_xlsx_structure_for_target",
    "_collect_target_rows",
    "target_unit_as_target",
]


def target_unit_as_target(unit: Data) -> TargetData:
    """The unit's legacy target as a ``TargetData``: text, status, plural and meta (the
    unit's own records), new copies of its comments and extensions, and no inline content."""
    return _native.target_from_unit(unit)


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


def split_sheet(
    reader: Any,
    desc: str,
    progress: bool,
    build: Callable[[Any, str, dict[str, Data]], BaseStructure],
    projection: ProjectionOptions,
) -> dict[str, BaseStructure]:
    """One document per target locale of the opened sheet ``reader``, made by ``build`` from
    the units of its rows in that locale's column (a bar ``desc`` counting rows with
    ``progress``); the units come as HTML markup, projected as ``projection`` says."""
    per_locale = _collect_target_rows(reader.extract_target_rows(), desc, progress)
    documents = {}
    for locale in reader.target_locales:
        units = _project_data_dict(per_locale.get(locale, {}), projection, TagSyntax.HTML)
        documents[locale] = build(reader, locale, units)
    return documents
