"""PO and POT catalogues into documents, through the native PO reader.

The eager import has the native side build the whole document in one call, in batches of
2048 units that advance the progress bar when it is shown. The stream and the
asynchronous import read it a batch at a time, each batch read, projected and built by the
reader in one call. Units arrive with their inline codes as HTML markup, so HTML is the
native syntax of every projection here.
"""

from __future__ import annotations

from collections.abc import Iterator, Mapping
from functools import partial

from pavix import _operation_records
from pavix._reading import options as _options
from pavix._reading.input_failures import names_input
from pavix._reading.modes import PoImportMode, po_import_mode_of
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import importers as _native
from pavix.pavixcore import parsers as _parsers

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = [
    "import_po",
    "import_po_async",
    "import_po_targets",
    "stream_po",
]


# The document extension holding a catalogue's obsolete entries (their PO text).
_OBSOLETE_ENTRIES = "po_obsolete_entries"

# Units a stream holds at a time: the reader reads, projects and builds them in one call.
_STREAM_BATCH_SIZE = 256


def _interchange() -> Any:
    # The native bridge of the streams, loaded when a catalogue is first streamed.
    from pavix._reading import native_gateway

    return native_gateway


def _native_format() -> Any:
    # The PO reader's extension, loaded when a catalogue is first read (by its whole name,
    # so that a module missing from sys.modules is an ImportError of each call).
    import pavix._nativeformat as native

    return native


def _template_plural_forms(target_locale: str | None) -> str | None:
    """The target locale's gettext Plural-Forms: a template read for it has its forms."""
    if not target_locale:
        return None
    from pavix.messages import plural_rules

    return plural_rules.gettext_plural_forms(target_locale)


def _open_reader(filepath: str, source_locale: str, target_locale: str | None, mode_text: str):
    return _interchange().po_reader_checked_by_caller(
        filepath,
        source_locale or None,
        target_locale,
        mode_text,
        plural_forms=_template_plural_forms(target_locale),
    )


def _reader_metadata(reader: Any) -> dict[str, Any]:
    """The document fields a native PO reader holds, read now."""
    return {
        "source_locale": reader.source_locale,
        "target_locale": reader.target_locale,
        "target_locales": tuple(reader.target_locales),
        "export_origin": reader.export_origin,
        "export_timestamp": reader.export_timestamp,
        "source_language": reader.source_language,
        "target_language": reader.target_language,
        "target_languages": tuple(reader.target_languages),
        "extensions": reader.extensions,
    }


@names_input("filepath")
def _import_po_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    mode: PoImportMode | str,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_po`` with every argument checked by the caller, the projection options as one
    record."""
    mode_text = po_import_mode_of(mode).value
    # The arguments are checked: the extension is called directly, without the stream
    # bridge (and the typing module it loads).
    native = _native_format()
    # The template's forms are looked up before the bar starts: only the read runs under it.
    plural_forms = _template_plural_forms(target_locale)
    with _options._ShownProgress("Parsing PO", progress) as bar:
        document = native._materialize_po_projected(
            filepath,
            source_locale or None,
            target_locale,
            mode_text,
            projection,
            bar,
            plural_forms=plural_forms,
        )
    _native.render_units(document.data, projection, TagSyntax.HTML)
    return document


@names_input("filepath")
def _stream_po_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    mode: PoImportMode | str,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """``stream_po`` with every argument checked by the caller, the projection options as one
    record."""
    mode_text = po_import_mode_of(mode).value
    interchange = _interchange()
    reader = _open_reader(filepath, source_locale, target_locale, mode_text)
    items = _parsers.projected_reader_pass(
        reader, _STREAM_BATCH_SIZE, projection, TagSyntax.HTML, False, True
    )
    document = StreamingStructure(items=items, **_reader_metadata(reader))
    interchange.attach_items_checked_by_caller(
        document,
        source_path=filepath,
        input_format="po",
        source_language=source_locale or None,
        target_language=target_locale,
        mode=mode_text,
        copy_if_same=False,
        close_source=partial(_close_reader, reader, document),
    )
    return document


def _close_reader(reader: Any, document: StreamingStructure) -> None:
    """Closes the reader; a catalogue read to its end hands its obsolete entries to the
    document, as the reading of the whole catalogue does."""
    reader.close()
    obsolete = reader.extensions.get(_OBSOLETE_ENTRIES)
    if obsolete is not None:
        document.extensions[_OBSOLETE_ENTRIES] = obsolete


@names_input("filepath")
def _import_po_async_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    mode: PoImportMode | str,
    projection: ProjectionOptions,
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_po_async`` with every argument checked by the caller, the projection options
    as one record."""
    mode_text = po_import_mode_of(mode).value

    def open_reader() -> Any:
        return _open_reader(filepath, source_locale, target_locale, mode_text)

    def batches() -> Iterator[list[ExtractItem]]:
        # The reader's lists cross to the loop as they are: no unit passes through the
        # interpreter on the worker.
        return _parsers.projected_reader_pass(
            open_reader, _STREAM_BATCH_SIZE, projection, TagSyntax.HTML, True, False
        )

    # Lazy: only an awaitable read needs the bridge.
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge.from_batches(batches)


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
    # Each catalogue is read as ``import_po`` reads it but for the mode: the source
    # catalogue's msgid is the source, each target catalogue's msgstr its locale's text.
    document = _import_po_with(
        filepath=source_filepath,
        source_locale=source_locale,
        target_locale=None,
        mode=PoImportMode.SOURCE,
        progress=progress,
        projection=projection,
    )
    locales = []
    for locale, path in target_filepaths.items():
        translated = _import_po_with(
            filepath=path,
            source_locale=document.source_locale,
            target_locale=locale,
            mode=PoImportMode.GETTEXT,
            progress=progress,
            projection=projection,
        )
        locales.append(locale)
        _native.add_targets(document.data, translated.data, locale)
    # Lazy: one catalogue's read loads none of the sheets' rules.
    from pavix._formats._shared.tabular import parse_base_lang

    document.target_locale = None
    document.target_locales = tuple(locales)
    document.target_language = None
    document.target_languages = tuple(parse_base_lang(locale) for locale in locales)
    return document


# Each function checks its arguments once, by its row, and calls the unchecked function of its
# form by name with the projection options made into one record; that function reads the
# mode's value, so an unknown mode fails before the catalogue is opened. Every public path of
# each is a name of it, so each takes a path object and an enumeration's value as they do.
_checks = _operation_records.checkers(
    "import_po", "stream_po", "import_po_async", "import_po_targets"
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     *made.checked_reader_functions(
#         ["po"],
#         _operations.FORM_RETURNS,
#     ),
#     *made.checked_target_functions(["import_po_targets"]),
# ]
def import_po(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    mode: PoImportMode | str = PoImportMode.AUTO,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The catalogue at ``filepath`` as a document.

    It is read in one native call, with ``progress`` (the default) under a bar "Parsing PO"
    advanced 2048 units at a time. ``mode`` says how msgid and msgstr become source and target.
    """
    (
        filepath,
        source_locale,
        target_locale,
        mode,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_po(
        filepath,
        source_locale,
        target_locale,
        mode,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_po_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        mode=mode,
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


def stream_po(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    mode: PoImportMode | str = PoImportMode.AUTO,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The catalogue as a stream: the reader is opened now, units are read as iterated.

    Closing or exhausting ``items`` closes the reader; an unchanged stream exported as TMX
    or XLIFF is converted natively from ``filepath``.
    """
    (
        filepath,
        source_locale,
        target_locale,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_po(
        filepath,
        source_locale,
        target_locale,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_po_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        mode=mode,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_po_async(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    mode: PoImportMode | str = PoImportMode.AUTO,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The catalogue's units for an event loop; the file is opened and read on the bridge's
    worker once the caller iterates (a bad mode fails now)."""
    (
        filepath,
        source_locale,
        target_locale,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_po_async(
        filepath,
        source_locale,
        target_locale,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_po_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        mode=mode,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_po_targets(
    source_filepath: str | os.PathLike[str],
    target_filepaths: Mapping[str, str | os.PathLike[str]],
    source_locale: str = "",
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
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


# End of the functions made from the rows.
