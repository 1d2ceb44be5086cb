"""What a document's ``export`` and ``regen`` methods call: one function per write and
regeneration function (``export_<name>``, ``regen_<name>``), taking the bound document and
the method's arguments. Each checks the method's arguments once, named as the method
("document.export.po: argument 'x': ..."), and calls the writing or regeneration body of its
format by name, as the public function of the same name does; a TMX or XLIFF export is
offered to the native writer first. Importing this module loads no writer."""

from pavix import _operations
from pavix._formats._shared.writing_checks import checkers
from pavix._reading import native_gateway as _native_gateway
from pavix.data.structure import BaseStructure

_export_checks = checkers("document.export.", _operations.WRITERS, bound="document")
_regen_checks = checkers(
    "document.regen.",
    _operations.REGENERATORS,
    named={alias: row for alias, row, _doc in _operations.REGENERATOR_ALIASES},
    bound="document",
)


def _native_export(document, filepath, output_format, group_by_resource):
    """Offers the document to the native writer; none when it declines."""
    if type(document) is BaseStructure:
        if document.extensions.get("input_format") == "po":
            # That road writes a catalogue's units with their placeholder tokens; the
            # writer keeps the PO fields as well and puts the placeholders back.
            return None
        attempt = _native_gateway.try_native_base_export
    else:
        attempt = _native_gateway.try_native_interchange_export
    if group_by_resource:
        return attempt(document, filepath, output_format, group_by_resource=group_by_resource)
    return attempt(document, filepath, output_format)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.document_outputs()
def export_csv(
    document,
    filepath,
    header_style,
    write_header,
    source_column_name,
    target_column_name,
    include_id,
    include_status,
    include_comment,
    include_target,
    column_order,
    resolve_placeholders,
):
    """``document.export.csv`` of the bound ``document``."""
    _export_checks.csv(
        filepath,
        header_style,
        write_header,
        source_column_name,
        target_column_name,
        include_id,
        include_status,
        include_comment,
        include_target,
        column_order,
        resolve_placeholders,
    )
    from pavix._formats._shared.tabular import export_options
    from pavix._formats.csv.writer import _export

    _export(
        document=document,
        filepath=filepath,
        options=export_options(
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_xlsx(
    document,
    filepath,
    header_style,
    write_header,
    source_column_name,
    target_column_name,
    include_id,
    include_status,
    include_comment,
    include_target,
    column_order,
    resolve_placeholders,
):
    """``document.export.xlsx`` of the bound ``document``."""
    _export_checks.xlsx(
        filepath,
        header_style,
        write_header,
        source_column_name,
        target_column_name,
        include_id,
        include_status,
        include_comment,
        include_target,
        column_order,
        resolve_placeholders,
    )
    from pavix._formats._shared.tabular import export_options
    from pavix._formats.xlsx.writer import _export

    _export(
        document=document,
        filepath=filepath,
        options=export_options(
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_tmx(document, filepath, resolve_placeholders):
    """``document.export.tmx`` of the bound ``document``."""
    _export_checks.tmx(filepath, resolve_placeholders)
    if resolve_placeholders and _native_export(document, filepath, "tmx", False) is not None:
        return None
    from pavix._formats.tmx.writer import _export

    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_xliff(document, filepath, group_by_resource, resolve_placeholders):
    """``document.export.xliff`` of the bound ``document``."""
    _export_checks.xliff(filepath, group_by_resource, resolve_placeholders)
    if (
        resolve_placeholders
        and _native_export(document, filepath, "xliff", group_by_resource) is not None
    ):
        return None
    from pavix._formats.xliff.writer import _export

    _export(
        document=document,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_html(document, filepath, source_html, resolve_placeholders):
    """``document.export.html`` of the bound ``document``."""
    _export_checks.html(filepath, source_html, resolve_placeholders)
    from pavix._formats.html.writer import _export

    _export(
        document=document,
        filepath=filepath,
        source_html=source_html,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_po(document, filepath, resolve_placeholders):
    """``document.export.po`` of the bound ``document``."""
    _export_checks.po(filepath, resolve_placeholders)
    from pavix._formats.po.writer import _export

    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_json(document, filepath, nested, resolve_placeholders):
    """``document.export.json`` of the bound ``document``."""
    _export_checks.json(filepath, nested, resolve_placeholders)
    from pavix._formats.json_i18n.writer import _export

    _export(
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_json_i18n(document, filepath, nested, resolve_placeholders):
    """``document.export.json_i18n`` of the bound ``document``."""
    _export_checks.json_i18n(filepath, nested, resolve_placeholders)
    from pavix._formats.json_i18n.writer import _export

    _export(
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_pavix(document, filepath, resolve_placeholders):
    """``document.export.pavix`` of the bound ``document``."""
    _export_checks.pavix(filepath, resolve_placeholders)
    from pavix._formats.pavix.writer import _export

    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_idml(document, filepath, source_idml, resolve_placeholders):
    """``document.export.idml`` of the bound ``document``."""
    _export_checks.idml(filepath, source_idml, resolve_placeholders)
    from pavix._formats.idml.writer import _export

    _export(
        document=document,
        filepath=filepath,
        source_idml=source_idml,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def export_docx(document, filepath, source_docx, target_locale, options, resolve_placeholders):
    """``document.export.docx`` of the bound ``document``."""
    _export_checks.docx(filepath, source_docx, target_locale, options, resolve_placeholders)
    from pavix._formats._shared.office.backend import _BACKEND

    return _BACKEND.reinsert_unchecked(
        document=document,
        output=filepath,
        file_format="docx",
        source_document=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


def export_pptx(document, filepath, source_pptx, target_locale, options, resolve_placeholders):
    """``document.export.pptx`` of the bound ``document``."""
    _export_checks.pptx(filepath, source_pptx, target_locale, options, resolve_placeholders)
    from pavix._formats._shared.office.backend import _BACKEND

    return _BACKEND.reinsert_unchecked(
        document=document,
        output=filepath,
        file_format="pptx",
        source_document=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


def regen_po(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``document.regen.po`` of the bound ``document``."""
    _regen_checks.po(original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.po.regen import _regen_po

    refuse_output_over_original(
        "regen_po", original_filepath=original_filepath, output_path=output_path
    )
    _regen_po(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_xliff(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``document.regen.xliff`` of the bound ``document``."""
    _regen_checks.xliff(original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.xliff.regen import _regen_xliff

    refuse_output_over_original(
        "regen_xliff", original_filepath=original_filepath, output_path=output_path
    )
    _regen_xliff(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_tmx(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``document.regen.tmx`` of the bound ``document``."""
    _regen_checks.tmx(original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.tmx.regen import _regen_tmx

    refuse_output_over_original(
        "regen_tmx", original_filepath=original_filepath, output_path=output_path
    )
    _regen_tmx(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_csv(
    document,
    original_filepath,
    output_path,
    target_locale,
    source_locale,
    header_mode,
    include_header_as_data,
    source_column,
    target_column,
    target_columns,
    id_column,
    status_column,
    comment_column,
    preserve_extra_columns,
    strict_language_headers,
    resolve_placeholders,
):
    """``document.regen.csv`` of the bound ``document``."""
    _regen_checks.csv(
        original_filepath,
        output_path,
        target_locale,
        source_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        preserve_extra_columns,
        strict_language_headers,
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.csv.regen import _regen_csv

    refuse_output_over_original(
        "regen_csv", original_filepath=original_filepath, output_path=output_path
    )
    _regen_csv(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_json_i18n(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
):
    """``document.regen.json_i18n`` of the bound ``document``."""
    _regen_checks.json_i18n(
        original_filepath, output_path, target_locale, indent, resolve_placeholders
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    _regen_json_i18n(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_xlsx(
    document,
    original_filepath,
    output_path,
    target_locale,
    source_locale,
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
    resolve_placeholders,
):
    """``document.regen.xlsx`` of the bound ``document``."""
    (
        original_filepath,
        output_path,
        target_locale,
        source_locale,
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
        resolve_placeholders,
    ) = _regen_checks.xlsx(
        original_filepath,
        output_path,
        target_locale,
        source_locale,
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
        resolve_placeholders,
    )
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.xlsx.regen import _regen_xlsx

    refuse_output_over_original(
        "regen_xlsx", original_filepath=original_filepath, output_path=output_path
    )
    _regen_xlsx(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        source_locale=source_locale,
        options=import_options(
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
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_html(document, original_filepath, output_path, resolve_placeholders):
    """``document.regen.html`` of the bound ``document``."""
    _regen_checks.html(original_filepath, output_path, resolve_placeholders)
    from pavix._formats.html.writer import _export

    _export(
        document=document,
        filepath=output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_idml(document, original_filepath, output_path, resolve_placeholders):
    """``document.regen.idml`` of the bound ``document``."""
    _regen_checks.idml(original_filepath, output_path, resolve_placeholders)
    from pavix._formats.idml.writer import _export

    _export(
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_docx(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``document.regen.docx`` of the bound ``document``."""
    _regen_checks.docx(original_filepath, output_path, target_locale, resolve_placeholders)
    from pavix._formats._shared.office.backend import _BACKEND
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _BACKEND.reinsert_unchecked(
        document=document,
        output=output_path,
        file_format="docx",
        source_document=original_filepath,
        target_locale=target_locale,
        options=None,
        resolve_placeholders=resolve_placeholders,
        _refuse_unplaced=_unplaced_refusal("DOCX", original_filepath),
    )


def regen_pptx(
    document, original_filepath, output_path, target_locale, options, resolve_placeholders
):
    """``document.regen.pptx`` of the bound ``document``."""
    _regen_checks.pptx(original_filepath, output_path, target_locale, options, resolve_placeholders)
    from pavix._formats._shared.office.backend import _BACKEND
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _BACKEND.reinsert_unchecked(
        document=document,
        output=output_path,
        file_format="pptx",
        source_document=original_filepath,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
        _refuse_unplaced=_unplaced_refusal("PPTX", original_filepath),
    )


def regen_json(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
):
    """``document.regen.json`` of the bound ``document``."""
    _regen_checks.json(original_filepath, output_path, target_locale, indent, resolve_placeholders)
    from pavix._formats._shared.regeneration import refuse_output_over_original
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    _regen_json_i18n(
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


# End of the functions made from the rows.
