"""The writing functions of arguments checked already: what the public write and regeneration
functions (``pavix.parse.write``, its ``async_`` and ``regen``) call once they have checked
each argument, and what internal callers call, so that nothing is checked twice.

Each function is called with every argument by name and calls the body of its format by name. The
format's module is imported by the first call (inside the function): loading the public
modules loads no writer.
"""


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.unchecked_functions()
def write_csv(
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
    """``write.csv`` of arguments checked already."""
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


def write_csv_async(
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
    """``write.async_.csv`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats._shared.tabular import export_options
    from pavix._formats.csv.writer import _export

    return on_worker(
        _export,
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
    )


def write_xlsx(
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
    """``write.xlsx`` of arguments checked already."""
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


def write_xlsx_async(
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
    """``write.async_.xlsx`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats._shared.tabular import export_options
    from pavix._formats.xlsx.writer import _export

    return on_worker(
        _export,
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
    )


def write_tmx(document, filepath, resolve_placeholders):
    """``write.tmx`` of arguments checked already."""
    from pavix._formats.tmx.writer import _export

    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_tmx_async(document, filepath, resolve_placeholders):
    """``write.async_.tmx`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.tmx.writer import _export

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


def write_xliff(document, filepath, group_by_resource, resolve_placeholders):
    """``write.xliff`` of arguments checked already."""
    from pavix._formats.xliff.writer import _export

    _export(
        document=document,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_xliff_async(document, filepath, group_by_resource, resolve_placeholders):
    """``write.async_.xliff`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.xliff.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
    )


def write_html(document, filepath, source_html, resolve_placeholders):
    """``write.html`` of arguments checked already."""
    from pavix._formats.html.writer import _export

    _export(
        document=document,
        filepath=filepath,
        source_html=source_html,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_html_async(document, filepath, source_html, resolve_placeholders):
    """``write.async_.html`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.html.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        source_html=source_html,
        resolve_placeholders=resolve_placeholders,
    )


def write_po(document, filepath, resolve_placeholders):
    """``write.po`` of arguments checked already."""
    from pavix._formats.po.writer import _export

    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_po_async(document, filepath, resolve_placeholders):
    """``write.async_.po`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.po.writer import _export

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


def write_json_i18n(document, filepath, nested, resolve_placeholders):
    """``write.json`` of arguments checked already."""
    from pavix._formats.json_i18n.writer import _export

    _export(
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_json_i18n_async(document, filepath, nested, resolve_placeholders):
    """``write.async_.json`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.json_i18n.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        nested=nested,
        resolve_placeholders=resolve_placeholders,
    )


def write_pavix(document, filepath, resolve_placeholders):
    """``write.pavix`` of arguments checked already."""
    from pavix._formats.pavix.writer import _export

    _export(
        document=document,
        filepath=filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_pavix_async(document, filepath, resolve_placeholders):
    """``write.async_.pavix`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.pavix.writer import _export

    return on_worker(
        _export, document=document, filepath=filepath, resolve_placeholders=resolve_placeholders
    )


def write_idml(document, filepath, source_idml, resolve_placeholders):
    """``write.idml`` of arguments checked already."""
    from pavix._formats.idml.writer import _export

    _export(
        document=document,
        filepath=filepath,
        source_idml=source_idml,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_idml_async(document, filepath, source_idml, resolve_placeholders):
    """``write.async_.idml`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.idml.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        source_idml=source_idml,
        resolve_placeholders=resolve_placeholders,
    )


def write_docx(document, filepath, source_docx, target_locale, options, resolve_placeholders):
    """``write.docx`` of arguments checked already."""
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


def write_docx_async(document, filepath, source_docx, target_locale, options, resolve_placeholders):
    """``write.async_.docx`` of arguments checked already."""
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async

    return _reinsert_unchecked_async(
        document=document,
        output=filepath,
        file_format="docx",
        source=source_docx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


def write_pptx(document, filepath, source_pptx, target_locale, options, resolve_placeholders):
    """``write.pptx`` of arguments checked already."""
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


def write_pptx_async(document, filepath, source_pptx, target_locale, options, resolve_placeholders):
    """``write.async_.pptx`` of arguments checked already."""
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async

    return _reinsert_unchecked_async(
        document=document,
        output=filepath,
        file_format="pptx",
        source=source_pptx,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
    )


def write_xliff_targets(documents, filepath, group_by_resource, resolve_placeholders):
    """``exporters.export_xliff_targets`` of arguments checked already."""
    from pavix._formats.xliff.writer import _export_targets, _refuse_documents

    _refuse_documents(documents=documents)
    _export_targets(
        documents=documents,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_xliff_targets_async(documents, filepath, group_by_resource, resolve_placeholders):
    """``exporters.export_xliff_targets_async`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.xliff.writer import _export_targets, _refuse_documents

    _refuse_documents(documents=documents)
    return on_worker(
        _export_targets,
        documents=documents,
        filepath=filepath,
        group_by_resource=group_by_resource,
        resolve_placeholders=resolve_placeholders,
    )


def write_tmx_from_json(source_json, target_tmx, resolve_placeholders):
    """``exporters.export_tmx_from_json`` of arguments checked already."""
    from pavix._formats.tmx.writer import _export_from_json, _refuse_output_over_source

    _refuse_output_over_source(source_json=source_json, target_tmx=target_tmx)
    _export_from_json(
        source_json=source_json,
        target_tmx=target_tmx,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_xliff_from_json(source_json, target_xliff, resolve_placeholders):
    """``exporters.export_xliff_from_json`` of arguments checked already."""
    from pavix._formats.xliff.writer import _export_from_json, _refuse_output_over_source

    _refuse_output_over_source(source_json=source_json, target_xliff=target_xliff)
    _export_from_json(
        source_json=source_json,
        target_xliff=target_xliff,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def write_xliff_from_json_async(source_json, target_xliff, resolve_placeholders):
    """``exporters.export_xliff_from_json_async`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.xliff.writer import _export_from_json, _refuse_output_over_source

    _refuse_output_over_source(source_json=source_json, target_xliff=target_xliff)
    return on_worker(
        _export_from_json,
        source_json=source_json,
        target_xliff=target_xliff,
        resolve_placeholders=resolve_placeholders,
    )


def regen_po(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.po`` of arguments checked already."""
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


def regen_po_async(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.po_async`` of arguments checked already."""
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.po.regen import _regen_po

    refuse_output_over_original(
        "regen_po", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_po,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


def regen_xliff(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.xliff`` of arguments checked already."""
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


def regen_xliff_async(
    document, original_filepath, output_path, target_locale, resolve_placeholders
):
    """``write.regen.xliff_async`` of arguments checked already."""
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.xliff.regen import _regen_xliff

    refuse_output_over_original(
        "regen_xliff", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_xliff,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
    )


def regen_tmx(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.tmx`` of arguments checked already."""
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


def regen_tmx_async(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.tmx_async`` of arguments checked already."""
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.tmx.regen import _regen_tmx

    refuse_output_over_original(
        "regen_tmx", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_tmx,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        resolve_placeholders=resolve_placeholders,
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
    """``write.regen.csv`` of arguments checked already."""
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


def regen_csv_async(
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
    """``write.regen.csv_async`` of arguments checked already."""
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.csv.regen import _regen_csv

    refuse_output_over_original(
        "regen_csv", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_csv,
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
    )


def regen_json_i18n(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
):
    """``write.regen.json_i18n`` of arguments checked already."""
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


def regen_json_i18n_async(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
):
    """``write.regen.json_i18n_async`` of arguments checked already."""
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats.json_i18n.regen import _regen_json_i18n

    refuse_output_over_original(
        "regen_json_i18n", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_json_i18n,
        document=document,
        original_filepath=original_filepath,
        output_path=output_path,
        target_locale=target_locale,
        indent=indent,
        resolve_placeholders=resolve_placeholders,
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
    """``write.regen.xlsx`` of arguments checked already."""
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


def regen_xlsx_async(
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
    """``write.regen.xlsx_async`` of arguments checked already."""
    from pavix._formats._shared.regeneration import (
        refuse_output_over_original,
        regenerate_on_worker,
    )
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.xlsx.regen import _regen_xlsx

    refuse_output_over_original(
        "regen_xlsx", original_filepath=original_filepath, output_path=output_path
    )
    return regenerate_on_worker(
        _regen_xlsx,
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
    )


def regen_html(document, original_filepath, output_path, resolve_placeholders):
    """``write.regen.html`` of arguments checked already."""
    from pavix._formats.html.writer import _export

    _export(
        document=document,
        filepath=output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_html_async(document, original_filepath, output_path, resolve_placeholders):
    """``write.regen.html_async`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.html.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=output_path,
        source_html=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


def regen_idml(document, original_filepath, output_path, resolve_placeholders):
    """``write.regen.idml`` of arguments checked already."""
    from pavix._formats.idml.writer import _export

    _export(
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


def regen_idml_async(document, original_filepath, output_path, resolve_placeholders):
    """``write.regen.idml_async`` of arguments checked already."""
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats.idml.writer import _export

    return on_worker(
        _export,
        document=document,
        filepath=output_path,
        source_idml=original_filepath,
        resolve_placeholders=resolve_placeholders,
    )


def regen_docx(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.docx`` of arguments checked already."""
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


def regen_docx_async(document, original_filepath, output_path, target_locale, resolve_placeholders):
    """``write.regen.docx_async`` of arguments checked already."""
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _reinsert_unchecked_async(
        document=document,
        output=output_path,
        file_format="docx",
        source=original_filepath,
        target_locale=target_locale,
        options=None,
        resolve_placeholders=resolve_placeholders,
        refuse_unplaced=_unplaced_refusal("DOCX", original_filepath),
    )


def regen_pptx(
    document, original_filepath, output_path, target_locale, options, resolve_placeholders
):
    """``write.regen.pptx`` of arguments checked already."""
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


def regen_pptx_async(
    document, original_filepath, output_path, target_locale, options, resolve_placeholders
):
    """``write.regen.pptx_async`` of arguments checked already."""
    from pavix._formats._shared.office.backend import _reinsert_unchecked_async
    from pavix._formats._shared.regeneration import _unplaced_refusal

    return _reinsert_unchecked_async(
        document=document,
        output=output_path,
        file_format="pptx",
        source=original_filepath,
        target_locale=target_locale,
        options=options,
        resolve_placeholders=resolve_placeholders,
        refuse_unplaced=_unplaced_refusal("PPTX", original_filepath),
    )


# End of the functions made from the rows.
