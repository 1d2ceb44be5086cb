# Written from pavix/_writing/unchecked.py by scripts/generate_stubs.py.
# Do not edit.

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
): ...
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
): ...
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
): ...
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
): ...
def write_tmx(document, filepath, resolve_placeholders): ...
def write_tmx_async(document, filepath, resolve_placeholders): ...
def write_xliff(document, filepath, group_by_resource, resolve_placeholders): ...
def write_xliff_async(document, filepath, group_by_resource, resolve_placeholders): ...
def write_html(document, filepath, source_html, resolve_placeholders): ...
def write_html_async(document, filepath, source_html, resolve_placeholders): ...
def write_po(document, filepath, resolve_placeholders): ...
def write_po_async(document, filepath, resolve_placeholders): ...
def write_json_i18n(document, filepath, nested, resolve_placeholders): ...
def write_json_i18n_async(document, filepath, nested, resolve_placeholders): ...
def write_pavix(document, filepath, resolve_placeholders): ...
def write_pavix_async(document, filepath, resolve_placeholders): ...
def write_idml(document, filepath, source_idml, resolve_placeholders): ...
def write_idml_async(document, filepath, source_idml, resolve_placeholders): ...
def write_docx(document, filepath, source_docx, target_locale, options, resolve_placeholders): ...
def write_docx_async(
    document, filepath, source_docx, target_locale, options, resolve_placeholders
): ...
def write_pptx(document, filepath, source_pptx, target_locale, options, resolve_placeholders): ...
def write_pptx_async(
    document, filepath, source_pptx, target_locale, options, resolve_placeholders
): ...
def write_xliff_targets(documents, filepath, group_by_resource, resolve_placeholders): ...
def write_xliff_targets_async(documents, filepath, group_by_resource, resolve_placeholders): ...
def write_tmx_from_json(source_json, target_tmx, resolve_placeholders): ...
def write_xliff_from_json(source_json, target_xliff, resolve_placeholders): ...
def write_xliff_from_json_async(source_json, target_xliff, resolve_placeholders): ...
def regen_po(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_po_async(
    document, original_filepath, output_path, target_locale, resolve_placeholders
): ...
def regen_xliff(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_xliff_async(
    document, original_filepath, output_path, target_locale, resolve_placeholders
): ...
def regen_tmx(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_tmx_async(
    document, original_filepath, output_path, target_locale, resolve_placeholders
): ...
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
): ...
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
): ...
def regen_json_i18n(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
): ...
def regen_json_i18n_async(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
): ...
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
): ...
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
): ...
def regen_html(document, original_filepath, output_path, resolve_placeholders): ...
def regen_html_async(document, original_filepath, output_path, resolve_placeholders): ...
def regen_idml(document, original_filepath, output_path, resolve_placeholders): ...
def regen_idml_async(document, original_filepath, output_path, resolve_placeholders): ...
def regen_docx(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_docx_async(
    document, original_filepath, output_path, target_locale, resolve_placeholders
): ...
def regen_pptx(
    document, original_filepath, output_path, target_locale, options, resolve_placeholders
): ...
def regen_pptx_async(
    document, original_filepath, output_path, target_locale, options, resolve_placeholders
): ...
