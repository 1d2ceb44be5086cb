# Written from pavix/_writing/document_outputs.py by scripts/generate_stubs.py.
# Do not edit.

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
): ...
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
): ...
def export_tmx(document, filepath, resolve_placeholders): ...
def export_xliff(document, filepath, group_by_resource, resolve_placeholders): ...
def export_html(document, filepath, source_html, resolve_placeholders): ...
def export_po(document, filepath, resolve_placeholders): ...
def export_json(document, filepath, nested, resolve_placeholders): ...
def export_json_i18n(document, filepath, nested, resolve_placeholders): ...
def export_pavix(document, filepath, resolve_placeholders): ...
def export_idml(document, filepath, source_idml, resolve_placeholders): ...
def export_docx(document, filepath, source_docx, target_locale, options, resolve_placeholders): ...
def export_pptx(document, filepath, source_pptx, target_locale, options, resolve_placeholders): ...
def regen_po(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_xliff(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_tmx(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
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
def regen_json_i18n(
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
def regen_html(document, original_filepath, output_path, resolve_placeholders): ...
def regen_idml(document, original_filepath, output_path, resolve_placeholders): ...
def regen_docx(document, original_filepath, output_path, target_locale, resolve_placeholders): ...
def regen_pptx(
    document, original_filepath, output_path, target_locale, options, resolve_placeholders
): ...
def regen_json(
    document, original_filepath, output_path, target_locale, indent, resolve_placeholders
): ...
