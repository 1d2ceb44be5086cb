"""The rows of the Python shell's error table (``pavix._reporting.table``): one per message, with
the exception class it raises and its text. Loaded when the first row is read, not when the
package is imported.
"""


class Rows:
    """One row per message: (exception class, text with slots)."""

    # Rows are grouped by the package folder that raises them; a message raised from more
    # than one folder sits in the first group.
    # pavix
    idml_source_missing = (
        "ValueError",
        "Original IDML file path not found in document extensions. "
        "Cannot export IDML without source IDML.",
    )
    module_has_no_attribute = ("AttributeError", "module {!r} has no attribute {!r}")
    annotation_without_name = (
        "LookupError",
        "{} binds no name for {}: import it there, so that its written functions can name it",
    )
    threshold_must_between_0_0_1 = ("ValueError", "threshold must be between 0.0 and 1.0")
    unsupported_input_format = ("ValueError", "Unsupported input format: {}")
    no_writer_supported_suffixes_are = (
        "ValueError",
        "no writer for {} in {!r}: supported suffixes are {}",
    )
    # pavix/_reporting
    # A reader's failure named by the file it was reading: the file, then the failure's text;
    # after a decoding failure's reason; a note where the text is made of other fields.
    reading_failed_in = ("Exception", "{}: {}")
    reading_failed_note = ("Exception", "while reading {}")
    reading_failed_reason = ("Exception", "{} (in {})")
    # pavix/_formats/_shared
    regeneration_source_changed = (
        "RuntimeError",
        "{} regeneration of {!r}: the source changed while it was being regenerated",
    )
    # A run that placed none of the document's translations (a warning, not an error).
    regeneration_placed_nothing = (
        "UserWarning",
        "{} regeneration of {!r} placed none of the document's translations: 0 units applied, "
        "{} keys never met; a document read from another sheet or with other columns (a CSV "
        "saved with semicolons is read as one column) matches none of the original's keys",
    )
    regeneration_unplaced = (
        "ValueError",
        "{} regeneration of {!r}: the original has no place for the translation of unit {!r}",
    )
    single_path_needs_locale = (
        "ValueError",
        "{} export needs a selected target locale for a single output path",
    )
    xml_root_unexpected = ("ValueError", "Expected {} XML root in {!r}, found {!r}{}")
    file_not_xml = ("ValueError", ": the file is not XML")
    file_not_xml_but = ("ValueError", ": the file is not XML; its content looks like {}")
    import_not_available_its_reader_not = (
        "NotImplementedError",
        "{} import is not available: its reader is not built",
    )
    sheet_without_target_column = (
        "ValueError",
        "{} regeneration of {!r}: the sheet has no target column, so the translation of unit "
        "{!r} cannot be placed",
    )
    sheet_without_locale_column = (
        "ValueError",
        "{} regeneration of {!r}: the sheet has no target column for {!r}, so the translation "
        "of unit {!r} cannot be placed",
    )
    column_selector_does_not_resolve = ("ValueError", "{} column selector {} does not resolve")
    expected_basestructure_streamingstructure_got = (
        "TypeError",
        "expected BaseStructure or StreamingStructure, got {}",
    )
    column_reference_must_use_spreadsheet_letters = (
        "ValueError",
        "Column reference {} must use spreadsheet letters such as A or AB",
    )
    expected_int_got = ("TypeError", "expected int, got {}")
    expected_mapping_none_got = ("TypeError", "expected a mapping or None, got {}")
    column_index_outside_row_width = (
        "ValueError",
        "{} column index {} is outside the {} row width",
    )
    column_selector_requires_header_row = (
        "ValueError",
        "{} column selector {} requires a header row",
    )
    header_row_required_but_file_empty = (
        "ValueError",
        "{} header row is required but file is empty",
    )
    duplicate_language_header_ambiguous = (
        "ValueError",
        "Duplicate language header {} is ambiguous",
    )
    target_column_selector_does_not_resolve = (
        "ValueError",
        "Target column selector for {} does not resolve",
    )
    # pavix/_formats/_shared/office
    export_source_changed = (
        "RuntimeError",
        "{} export of {!r}: the source changed while it was being read",
    )
    office_worker_failed = (
        "pavix._formats._shared.office.errors.OfficeWorkerError",
        "Office worker error",
    )
    office_worker_held_by_stream = (
        "RuntimeError",
        "An open office worker stream on this thread holds the office worker: read it to its end "
        "or close it before the next office import or export",
    )
    office_too_many_target_locales = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office export supports at most 256 target locales",
    )
    office_target_filenames_collide = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office target locales produce colliding Unicode/case-insensitive filenames",
    )
    office_target_filename_reserved = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Reserved Office target locale filename: {!r}",
    )
    office_target_filename_too_long = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office target locale filename exceeds portable platform limits",
    )
    office_target_filename_unsafe = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Unsafe Office target locale filename: {!r}",
    )
    # A unit the export refused (a lone surrogate, a field's token left out): the output, then
    # the unit's refusal.
    office_nothing_written_refused_unit = (
        "pavix._formats._shared.office.errors.OfficeRefusedUnitError",
        "nothing was written to {!r}: {}",
    )
    office_part_must_str = ("TypeError", "office.part must be a str")
    office_units_must_officeunit_records = (
        "TypeError",
        "office units must be the Office reader's unit records",
    )
    stream_items_closed = (
        "ValueError",
        "the units of this streamed document were closed before their end",
    )
    office_items_must_pairs_unit_id = (
        "TypeError",
        "office items must be pairs of a unit id and Data",
    )
    unsupported_office_format = (
        "pavix._formats._shared.office.errors.OfficeUnsupportedPackageError",
        "Unsupported Office format: {}",
    )
    document_extensions_source_file_must_str = (
        "TypeError",
        "document.extensions['source_file'] must be a str",
    )
    office_export_returned = ("TypeError", "office export returned {}")
    office_document_must_be_structure = (
        "TypeError",
        "document must be a BaseStructure or StreamingStructure, not {}",
    )
    target_locale_must_str_none_not = ("TypeError", "target_locale must be a str or None, not {}")
    resolve_placeholders_must_bool_not = (
        "TypeError",
        "resolve_placeholders must be a bool, not {}",
    )
    export_requires_source_document_extensions_source = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "{} export requires source_{} or document.extensions['source_file']",
    )
    office_source_exceeds_max_compressed_bytes = (
        "pavix._formats._shared.office.errors.OfficePackageError",
        "Office source exceeds max_compressed_bytes",
    )
    office_source_fingerprint_must_str = ("TypeError", "office.source_fingerprint must be a str")
    options_must_officeexportoptions_not = (
        "TypeError",
        "options must be an OfficeExportOptions, not {}",
    )
    office_source_streams_must_return_bytes = (
        "TypeError",
        "office source streams must return bytes",
    )
    office_worker_optional_field_not_string = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker optional field is not a string: {}",
    )
    office_worker_request_id_mismatch = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker request ID mismatch",
    )
    expected_office_worker_frame_got = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Expected Office worker frame {}, got {}",
    )
    office_worker_stderr_unavailable = (
        "pavix._formats._shared.office.errors.OfficeWorkerError",
        "Office worker stderr is unavailable",
    )
    office_worker_frame_missing_required_object = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker frame is missing required object",
    )
    office_worker_warning_missing_code_message = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker warning is missing code or message",
    )
    office_worker_timed_out = (
        "pavix._formats._shared.office.errors.OfficeTimeoutError",
        "Office worker timed out",
    )
    office_worker_exited_with_status = (
        "pavix._formats._shared.office.errors.OfficeWorkerError",
        "Office worker exited with status {}: {}",
    )
    office_worker_timeout = (
        "pavix._formats._shared.office.errors.OfficeTimeoutError",
        "Office worker {} timeout",
    )
    office_worker_did_not_exit_after = (
        "TimeoutError",
        "Office worker {} did not exit after being killed",
    )
    unexpected_office_worker_frame = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Unexpected Office worker frame: {}",
    )
    office_worker_unit_exceeds_max_text = (
        "pavix._formats._shared.office.errors.OfficeWorkerError",
        "Office worker unit exceeds max_text_unit_chars: {}",
    )
    office_worker_units_exceed_max_uncompressed = (
        "pavix._formats._shared.office.errors.OfficeWorkerError",
        "Office worker units exceed max_uncompressed_bytes",
    )
    office_worker_warning_optional_value_not = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker warning optional value is not an object",
    )
    office_worker_warning_extensions_value_not = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker warning extensions value is not an object",
    )
    office_limit_below_one = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "{} must be at least 1",
    )
    office_worker_warning_extension_not_string = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker warning extension is not a string pair",
    )
    office_translations_exceed_unit_count = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office translations exceed max_translation_units ({})",
    )
    office_translation_exceeds_max_text_unit = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office translation exceeds max_text_unit_chars",
    )
    office_worker_cannot_place_codes = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "The translation of unit {!r} ({}) holds inline codes (fields, links), which the office "
        "worker cannot place: write it with PAVIX_OFFICE_BACKEND=python",
    )
    office_translations_exceed_byte_count = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office translations exceed max_translation_bytes ({})",
    )
    # The worker's road to the refusal the native writers make (the caller names the output).
    office_unit_not_utf8 = (
        "pavix._output.output_failures.RefusedUnitError",
        "unit {!r} holds a lone surrogate, which UTF-8 cannot encode",
    )
    office_worker_completed_reinsertion_without_result = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office worker completed reinsertion without a result frame",
    )
    office_unit_payload_missing_required_fields = (
        "pavix._formats._shared.office.errors.OfficeProtocolError",
        "Office unit payload is missing required fields",
    )
    office_output_neither_path_nor_writable = (
        "RuntimeError",
        "office output is neither a path nor a writable byte stream",
    )
    multi_target_office_output_path_must = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Multi-target Office output path must be a directory",
    )
    office_target_output_not_regular_file = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office target output is not a regular file: {}",
    )
    office_output_sink_stopped_accepting_data = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office output sink stopped accepting data",
    )
    office_target_locale_was_not_found = (
        "pavix._formats._shared.office.errors.OfficeReinsertionError",
        "Office target locale was not found: {}",
    )
    office_runtime_metadata_must_json_object = (
        "pavix._formats._shared.office.errors.OfficeRuntimeUnavailable",
        "Office runtime metadata must be a JSON object",
    )
    office_runtime_protocol_incompatible_with_client = (
        "pavix._formats._shared.office.errors.OfficeProtocolVersionError",
        "Office runtime protocol {}.{} is incompatible with client protocol {}.{}",
    )
    office_worker_executable_not_found = (
        "pavix._formats._shared.office.errors.OfficeRuntimeUnavailable",
        "Office worker executable not found: {}",
    )
    install_pavix_python_office_use_external = (
        "pavix._formats._shared.office.errors.OfficeRuntimeUnavailable",
        "Install pavix-python[office] to use the external Office worker runtime.",
    )
    office_worker_executable_digest_mismatch = (
        "pavix._formats._shared.office.errors.OfficeRuntimeUnavailable",
        "Office worker executable digest mismatch",
    )
    office_runtime_metadata_missing = (
        "pavix._formats._shared.office.errors.OfficeRuntimeUnavailable",
        "Office runtime metadata is missing",
    )
    # pavix/_formats/html
    html_source_changed = (
        "RuntimeError",
        "the source HTML {!r} changed while it was being read; run again once it stays unchanged",
    )
    html_export_supports_at_most_target = (
        "ValueError",
        "HTML export supports at most {} target locales",
    )
    target_locales_produce_colliding_html_filenames = (
        "ValueError",
        "Target locales produce colliding HTML filenames",
    )
    html_text_unoffered = (
        "UserWarning",
        "HTML page {!r}: {} characters of visible text in {} runs are not offered for "
        "translation; only the text of paragraphs, headings, list items, table cells and the "
        "other blocks the README lists is read (text directly in the body or a division, in a "
        "preformatted block, or after a block that closed its paragraph is not)",
    )
    # pavix/_formats/idml
    idml_package_too_large = ("ValueError", "IDML package exceeds its compressed size limit")
    idml_export_supports_at_most_target = (
        "ValueError",
        "IDML export supports at most {} target locales",
    )
    unsafe_idml_target_locale_filename = ("ValueError", "unsafe IDML target locale filename: {!r}")
    idml_target_locales_produce_colliding_output = (
        "ValueError",
        "IDML target locales produce colliding output filenames",
    )
    its_paragraph_takes_translation_unit = (
        "ValueError",
        "{}: its paragraph takes the translation of unit {!r}",
    )
    # pavix/_formats/_shared (sheets)
    xlsx_formula_cells_unread = (
        "UserWarning",
        "XLSX sheet {!r}: {} cells hold a formula without a stored value (the workbook was "
        "saved without its results) and were read as empty: {}",
    )
    sheet_locale_column_kept = (
        "UserWarning",
        "{}: column {!r} names the locale {!r} but is read into each unit's extensions[{!r}], "
        "not as its translations: a sheet with a 'target' column, or read for one target "
        "locale, reads that column alone (name this one in target_columns to read it)",
    )
    # pavix/_formats/json_i18n
    cannot_tell_locale_target_file_from = (
        "ValueError",
        "Cannot tell the locale of the target file {!r} from its name; pass target_locale",
    )
    json_i18n_export_supports_at_most = (
        "ValueError",
        "JSON i18n export supports at most {} target locales",
    )
    target_locales_produce_colliding_json_filenames = (
        "ValueError",
        "Target locales produce colliding JSON filenames",
    )
    json_i18n_leaves_skipped = (
        "UserWarning",
        "JSON i18n file {!r}: {} values that are not strings (arrays, numbers, true, false, "
        "null) were skipped; only string values are read as units",
    )
    json_i18n_regen_leaves_skipped = (
        "UserWarning",
        "JSON i18n regeneration of {!r}: {} values that are not strings (arrays, numbers, "
        "true, false, null) were left as they were; only string values are translated",
    )
    # pavix/_formats/po
    po_single_path_needs_locale = (
        "ValueError",
        "PO export needs a selected target locale for a single .po path",
    )
    target_locales_produce_colliding_po_output = (
        "ValueError",
        "Target locales produce colliding PO output filenames",
    )
    po_export_supports_at_most_256 = ("ValueError", "PO export supports at most 256 target locales")
    # pavix/_formats/tmx
    workers_must_zero_automatic_positive = (
        "ValueError",
        "workers must be zero (automatic) or positive",
    )
    workers_must_not_exceed = ("ValueError", "workers must not exceed {}")
    # pavix/_reading
    argument_mode_not_valid_poimportmode_one = (
        "ValueError",
        "argument 'mode': {!r} is not a valid PoImportMode (one of: {})",
    )
    # pavix/data
    inline_code_without_tag_name = (
        "pavix.types.content.TagIntegrityError",
        "inline code {!r} has no native tag name",
    )
    raw_string_parts_outdated = (
        "pavix.types.content.TagIntegrityError",
        "raw strings require current inline-code parts",
    )
    raw_string_dangling_code = (
        "pavix.types.content.TagIntegrityError",
        "raw string contains dangling inline code {!r}",
    )
    final_cannot_subclassed = ("TypeError", "{} is final and cannot be subclassed")
    dictionary_field_must_dictfield_str_got = (
        "TypeError",
        "dictionary field must be a DictField or str; got {}",
    )
    duplicate_dictionary_field = ("ValueError", "duplicate dictionary field: {}")
    target_split_supports_at_most_locales = (
        "ValueError",
        "target split supports at most {} locales",
    )
    target_locales_cannot_contain_empty_value = (
        "ValueError",
        "target locales cannot contain an empty value",
    )
    streaming_target_split_already_open = ("RuntimeError", "streaming target split is already open")
    streaming_target_split_cannot_reused = (
        "RuntimeError",
        "streaming target split cannot be reused",
    )
    streaming_target_split_not_open = ("RuntimeError", "streaming target split is not open")
    streaming_target_split_has_no_spooled = (
        "RuntimeError",
        "streaming target split has no spooled source",
    )
    streaming_target_split_was_closed_while = (
        "RuntimeError",
        "streaming target split was closed while its documents were being read",
    )
    # pavix/db
    memory_server_unreachable = (
        "ConnectionError",
        "The translation memory's server cannot be reached (pool '{}'): {}",
    )
    memory_server_connection_lost = (
        "ConnectionError",
        "The translation memory's server ended the connection during the call (pool '{}'): {}",
    )
    memory_pool_exhausted = (
        "TimeoutError",
        "No connection of pool '{}' came free within {:g} s: all {} are in use",
    )
    memory_call_stopped = (
        "TimeoutError",
        "The translation memory's server stopped the call at the {} of the connection options: {}",
    )
    memory_call_stopped_at_value = (
        "TimeoutError",
        "The translation memory's server stopped the call at the {} ({}) of the connection "
        "options: {}",
    )
    memory_statement_cancelled = (
        "ConnectionError",
        "The translation memory's server cancelled the call's statement (pool '{}'): {}",
    )
    memory_transaction_conflict = (
        "ConnectionError",
        "The translation memory's server rolled the call back in a conflict with another "
        "client's transaction (pool '{}'): {}",
    )
    memory_server_short_of_resources = (
        "OSError",
        "The translation memory's server could not finish the call: it ran short of disk, "
        "memory or a configured limit, or its storage failed (pool '{}'): {}",
    )
    memory_server_read_only = (
        "ConnectionError",
        "The translation memory's server takes no writes: it is a standby or its database is "
        "read-only (pool '{}'): {}",
    )
    memory_server_program_limit = (
        "ValueError",
        "The translation memory's server refused the call at one of its limits (pool '{}'): {}",
    )
    memory_load_conflict_retried = (
        "ConnectionError",
        "The translation memory's server rolled the load back in a conflict with another "
        "client's transaction on each of its runs (the first and {} more); nothing of the "
        "document is stored (pool '{}'): {}",
    )
    memory_load_conflict_streamed = (
        "ConnectionError",
        "The translation memory's server rolled the load back in a conflict with another "
        "client's transaction; nothing of the document is stored, and a streamed document is "
        "read once, so the load is not run again (pool '{}'): {}",
    )
    memory_handle_closed = ("ValueError", "The translation memory handle is closed")
    memory_handle_of_another_process = (
        "RuntimeError",
        "The translation memory handle was made by process {} and cannot serve process {} (a "
        "forked child): its connections are that process's. Connect in this process "
        "(pavix.database.connect or connect_sync) and use that handle here",
    )
    # Said as a handle of connect_sync the program never closed is collected (a warning, as
    # an unclosed file gives): its pools and its loop's thread are let go then.
    memory_handle_unclosed = (
        "ResourceWarning",
        "unclosed translation memory handle of {}: close it with close_sync() (or await close())",
    )
    memory_not_set_up = (
        "RuntimeError",
        "The database of pool '{}' holds no translation memory: setup was never run there, or "
        "its tables were dropped. The handle's setup() (or setup_sync()) makes one",
    )
    memory_schema_newer = (
        "RuntimeError",
        "The database of pool '{}' holds a translation memory of schema version {}, newer than "
        "this pavix knows ({}); upgrade pavix to use it",
    )
    memory_schema_version_unreadable = (
        "RuntimeError",
        "The database of pool '{}' holds a translation memory whose stored schema version, {!r}, "
        "is no version a pavix writes: set the schema_version row of _pavix_meta to the version "
        "of the memory's tables (the handle's setup() names it)",
    )
    memory_schema_version_unreadable_tables = (
        "RuntimeError",
        "The stored schema version of the translation memory in the database of pool '{}', {!r}, "
        "is no version a pavix writes; its tables are those of version {}. Record that version: "
        "UPDATE _pavix_meta SET value = '{}' WHERE key = 'schema_version'",
    )
    memory_schema_version_unreadable_no_table = (
        "RuntimeError",
        "The stored schema version of the translation memory in the database of pool '{}', {!r}, "
        "is no version a pavix writes, and the memory has no unit table: delete the row "
        "(DELETE FROM _pavix_meta WHERE key = 'schema_version') for setup() to make a new memory",
    )
    memory_columns_missing = (
        "RuntimeError",
        "The translation memory in the database of pool '{}' lacks columns this pavix reads and "
        "writes: {} (columns of those tables it does not know: {}). What a renamed or dropped "
        "column held cannot be made again: rename each back, or restore the tables from a backup",
    )
    memory_column_missing = (
        "RuntimeError",
        "The translation memory in the database of pool '{}' lacks a column this pavix reads or "
        "writes ({}): it was renamed or dropped. Rename it back, or restore the table from a "
        "backup; the handle's setup() names every column missing",
    )
    memory_extension_missing = (
        "RuntimeError",
        "The database of pool '{}' lacks the extension {} that the translation memory needs "
        "({}): the handle's setup() (or setup_sync()) creates it",
    )
    memory_schema_altered = (
        "RuntimeError",
        "The translation memory in the database of pool '{}' is not as this pavix made it ({}): "
        "restore what was altered or dropped, or make the memory anew in another database (the "
        "handle's setup() makes the tables, indexes and extensions that are missing)",
    )
    memory_check_refused = (
        "RuntimeError",
        "The translation memory's server refused to read the memory's schema version as it lent "
        "a connection of pool '{}': {}",
    )
    memory_privilege_refused = (
        "PermissionError",
        "The translation memory's server refused the call a privilege it needs (pool '{}'): {}. "
        "Grant the connection's role the privileges on the memory's tables, or connect as the "
        "role that made them",
    )
    partition_lock_wait_exceeded = (
        "TimeoutError",
        "The first load of source locale {!r} could not attach the locale's partition {} within "
        "{:g} s; the locks it needs are held by {}",
    )
    partition_lock_holder = ("TimeoutError", "process {} ({} on {}; application {}, {}: {})")
    partition_lock_holders_gone = (
        "TimeoutError",
        "no process any more (they ended as the load gave up)",
    )
    connection_string_cannot_parsed_as_postgresql = (
        "ValueError",
        "The connection string cannot be parsed as a PostgreSQL URI or as keyword=value pairs; it "
        "is not repeated here, as it may hold a password",
    )
    connection_string_keyword_unknown = (
        "ValueError",
        "The connection string names the keyword {!r}, which PostgreSQL does not know; did you "
        "mean {!r}?",
    )
    pass_either_password_password_factory_not = (
        "ValueError",
        "Pass either password or password_factory, not both",
    )
    could_not_determine_postgresql_server_version = (
        "RuntimeError",
        "Could not determine PostgreSQL server version",
    )
    min_size_cannot_negative = ("ValueError", "min_size cannot be negative")
    timeout_must_greater_than_0 = ("ValueError", "timeout must be greater than 0")
    password_factory_must_return_str_not = ("TypeError", "password_factory must return str, not {}")
    failed_open_connection_pool_check_that = (
        "ConnectionError",
        "Failed to open connection pool '{}'. Check that the database is reachable and "
        "credentials are valid. Original error: {}",
    )
    database_health_check_failed_verify_connection = (
        "ConnectionError",
        "Database health check failed for '{}'. Verify the connection URI, credentials, network "
        "access, and that the database server is running. Original error: {}",
    )
    postgresql_detected_pipeline_mode_requires_postgresql = (
        "RuntimeError",
        "PostgreSQL {} detected. Pipeline mode requires PostgreSQL 14+. Pass pipeline=False to "
        "connect without pipeline support.",
    )
    tags_must_tags_not = ("TypeError", "tags must be Tags, not {}")
    unit_must_data_not = ("TypeError", "unit must be Data, not {}")
    limit_must_int_not = ("TypeError", "limit must be int, not {}")
    threshold_must_float_not = ("TypeError", "threshold must be float, not {}")
    placeholder_syntaxes_must_iterable_str_not = (
        "TypeError",
        "placeholder_syntaxes must be an iterable of str, not a single str",
    )
    match_argument_wrong_type = ("TypeError", "{} has the wrong type: {}")
    match_input_missing = ("ValueError", "match input is missing '{}'")
    match_input_must_str_not = ("TypeError", "match input {!r} must be str, not {}")
    result_must_matchresult_not = ("TypeError", "result must be MatchResult, not {}")
    database_fuzzy_match_page_missing_its = (
        "RuntimeError",
        "database fuzzy-match page is missing its ordering timestamp",
    )
    database_exact_match_page_missing_its = (
        "RuntimeError",
        "database exact-match page is missing its ordering timestamp",
    )
    row_must_matchrow_not = ("TypeError", "row must be MatchRow, not {}")
    blocking_translation_memory_call_cannot_run = (
        "RuntimeError",
        "A blocking translation-memory call cannot run inside a running event loop; await the "
        "asynchronous operation instead",
    )
    translation_memory_source_bytes_placeholder_index = (
        "ValueError",
        "translation-memory source '{}' is {} bytes; the placeholder index limit is {}",
    )
    close_sync_cannot_close_pools_opened = (
        "RuntimeError",
        "close_sync() cannot close pools opened on an event loop this handle does not know; await "
        "close() on that loop",
    )
    database_schema_newer_than_this_pavix = (
        "RuntimeError",
        "Database schema is newer than this pavix version. Upgrade pavix before using this "
        "translation memory.",
    )
    translation_units_already_exists_with_different = (
        "RuntimeError",
        "translation_units already exists with different partitioning. Use the existing setup or "
        "create a fresh database.",
    )
    placeholder_reindex_source_rows_changed_while = (
        "RuntimeError",
        "placeholder reindex source rows changed while locked",
    )
    no_database_migration_available_version = (
        "RuntimeError",
        "No database migration is available for version {}",
    )
    partitioned_must_bool_not = ("TypeError", "partitioned must be bool, not {}")
    source_locale_must_str_not = ("TypeError", "source_locale must be str, not {}")
    db_document_must_be_structure = (
        "TypeError",
        "document must be BaseStructure or StreamingStructure, not {}",
    )
    # pavix/exporters
    exporter_not_built = (
        "NotImplementedError",
        "the {} exporter is not available: module pavix.exporters.{} is missing",
    )
    # pavix/importers
    extension_must_str_not = ("TypeError", "extension {!r} must be str, not {}")
    no_import_detected_format = ("ValueError", "No import for the detected format {!r} of {!r}")
    # pavix/io
    # A failure of the temporary files an output needs (no room, no descriptor): the system's
    # text and the folder; the output is the error's file name.
    temporary_folder_without_room = ("OSError", "{} in the temporary folder {!r}")
    # A unit a writer refused: the output, then the unit's refusal.
    nothing_written_refused_unit = ("ValueError", "nothing was written to {!r}: {}")
    unsafe_target_locale = ("ValueError", "Unsafe target locale for {}: {!r}")
    # The opening of the message above, for the helpers that take it ready-made.
    unsafe_target_locale_opening = ("ValueError", "Unsafe target locale for {}: ")
    locale_after_message = ("ValueError", "{}{!r}")
    # Only the Office packages name the argument that chooses the locale.
    single_path_pass_argument = (
        "pavix.office.errors.OfficeReinsertionError",
        "{}: pass {} as one of {}, or give a folder path without a suffix to write one file "
        "per locale",
    )
    # The sentence of a refused single path, followed by that path.
    single_path_named = ("ValueError", "{} ({!r})")
    single_path_set_target_locale = (
        "ValueError",
        "{}: set the document's target_locale to one of {}, or give a folder path without a "
        "suffix to write one file per locale",
    )
    same_file_as_writing_there_would = (
        "ValueError",
        "{}: {} {!r} is the same file as {} {!r}; writing there would destroy it, so nothing was "
        "written",
    )
    # A call that names an original while its output is a file the document was read from:
    # the call, its parameters, the output, the original, which of the two it takes first.
    output_is_file_read_from = (
        "ValueError",
        "{}({}): {} {!r} is a file the document was read from, while {} names another file as "
        "the original, {!r}; writing there would replace the document's own file with a copy "
        "of that one, so nothing was written ({})",
    )
    original_before_output = ("ValueError", "this call takes the original before the output")
    output_before_original = ("ValueError", "this call takes the output before the original")
    original_named_by_document = ("ValueError", "the original is the file {} names")
    # pavix/messages
    unknown_cldr_plural_operand = ("ValueError", "Unknown CLDR plural operand {!r}")


# The rows that refuse an argument of the call rather than something a file holds: met while
# a file is read, they are raised naming no file (``pavix._reporting.input_naming``).
ARGUMENT_REFUSALS = frozenset(
    {
        "argument_mode_not_valid_poimportmode_one",
        "workers_must_zero_automatic_positive",
        "workers_must_not_exceed",
    }
)
