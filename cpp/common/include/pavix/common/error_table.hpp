// The system's messages, each written once: one row per error with its code, the Python
// exception class it raises and the text. Engines and bindings both throw a row with
// `throw_error(ErrorCode::name, arguments...)`; the translation function
// (pavix/py/error_translation.hpp) raises it as its class with the message made here.
//
// The class is a builtin name ("ValueError") or a dotted name of the system's own families
// ("pavix.messages.MessageSyntaxError": module, then class). In the text, "{}" is the next
// argument as it stands and "{!r}" the next argument shown the way repr() shows a str (the
// interpreter's own repr(), so a message never disagrees with it); "{{" and "}}" are braces.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix {

// Rows are grouped by the folder that throws them, one comment line per folder. A message
// thrown from more than one folder sits in the first group. Each line ends in a backslash.
// clang-format off
#define PAVIX_ERROR_TABLE(X) \
  /* shared by several folders */ \
  X(value_below_minimum, "ValueError", "{} must be at least {}") \
  X(unknown_enumeration_member, "TypeError", "unknown enumeration member") \
  X(object_expected, "TypeError", "{} object expected; got {}") \
  X(expected_got, "TypeError", "Expected {}, got {}") \
  X(invalid_json_string, "ValueError", "Invalid JSON string") \
  X(cannot_unpack_non_iterable, "TypeError", "cannot unpack non-iterable {} object") \
  X(not_enough_values_to_unpack, "ValueError", "not enough values to unpack (expected {}, got {})") \
  X(too_many_values_to_unpack, "ValueError", "too many values to unpack (expected {})") \
  X(dictionary_changed_size, "RuntimeError", "dictionary changed size during iteration") \
  X(sqlite_page_size_unknown, "RuntimeError", "could not determine SQLite page size") \
  X(deferred_library_unavailable, "ImportError", "{} cannot be loaded: {}") \
  X(unknown_plural_operand_name, "ValueError", "Unknown CLDR plural operand") \
  X(interchange_format_unknown, "ValueError", "format_name must be 'tmx' or 'xliff', got {}") \
  X(reading_mode_unknown, "ValueError", "mode must be 'full', 'text', or 'text_status', got {}") \
  X(complex_unit_without_xml, "ValueError", "Native {} parser returned a complex unit without XML") \
  X(unit_pair_expected, "TypeError", "tuple[str, pavix.data.structure.Data] object expected") \
  /* cpp/core/engine (the engines) */ \
  X(html_pending_spool_invalid, "RuntimeError", "HTML pending spool returned an invalid item") \
  X(idml_spool_invalid, "ValueError", "invalid IDML replacement spool data") \
  /* cpp/nativeformat/format (the engines) */ \
  X(tmx_export_without_source_locale, "ValueError", "TMX export requires a source locale") \
  X(xml_text_too_long, "ValueError", "XML text exceeds the {}-byte limit") \
  X(xml_entity_unresolved, "ValueError", "unresolved XML entity reference: &{};") \
  /* cpp/xml (the XML tokenizer and fragment tree) */ \
  X(xml_undecodable, "ValueError", "cannot decode {}: {}") \
  X(xml_forbidden_character, "ValueError", "{} contains character U+{}, which is not permitted in XML 1.0") \
  X(xml_limit_exceeded, "ValueError", "{} exceeds the {}-byte limit") \
  X(xml_too_many_attributes, "ValueError", "XML element has more than {} attributes") \
  X(xml_nesting_too_deep, "ValueError", "XML element nesting exceeds the {}-level limit") \
  X(xml_fragment_doctype, "ValueError", "XML fragment must not contain a document type declaration") \
  X(xml_fragment_without_element, "ValueError", "XML fragment holds no element") \
  X(xml_fragment_unclosed, "ValueError", "XML fragment ended inside an element") \
  X(xml_character_reference_invalid, "ValueError", "invalid XML character reference: {}") \
  X(xml_prefix_undeclared, "ValueError", "XML namespace prefix '{}' is not declared") \
  X(xml_fragment_too_many_elements, "ValueError", "XML fragment holds too many elements") \
  X(xml_fragment_too_many_namespaces, "ValueError", "XML fragment declares more than {} namespaces in scope") \
  X(xml_attributes_same_expanded_name, "ValueError", "XML element has two attributes with the same expanded name") \
  X(xml_fragment_too_long, "ValueError", "XML fragment exceeds {} bytes") \
  X(xml_too_many_namespaces, "ValueError", "XML document has more than {} namespace declarations in scope") \
  X(xml_unescape_unterminated, "ValueError", "cannot unescape {}: unterminated reference") \
  X(xml_unescape_failed, "ValueError", "cannot unescape {}: {}") \
  X(xml_unescape_unresolved, "ValueError", "cannot unescape {}: unresolved entity &{};") \
  /* cpp/units (the TMX and XLIFF unit parsers) */ \
  X(language_string_empty, "ValueError", "Cannot parse empty language string") \
  X(unit_fragment_invalid, "ValueError", "Native {} parser returned an invalid unit fragment") \
  X(header_property_text_invalid, "ValueError", "invalid XML text in a header property") \
  X(element_path_outside_markup, "ValueError", "element path leads outside the markup") \
  /* cpp/common/src/py (the binding toolkit and the record engine) */ \
  X(record_field_missing, "AttributeError", "'{}' object has no attribute '{}'") \
  X(record_field_without_default, "RuntimeError", "record field has no default") \
  X(record_arguments_missing, "TypeError", "{}.__init__() missing {} required positional argument{}: {}") \
  X(record_too_many_arguments, "TypeError", "{}.__init__() takes {} positional arguments but {} were given") \
  X(extensions_of_different_builds, "ImportError", "pavix extensions come from different builds") \
  X(record_subclassed, "TypeError", "{} is final and cannot be subclassed") \
  X(frozen_field_assigned, "dataclasses.FrozenInstanceError", "cannot assign to field '{}'") \
  X(frozen_field_deleted, "dataclasses.FrozenInstanceError", "cannot delete field '{}'") \
  X(record_attribute_not_deletable, "AttributeError", "'{}' object attribute '{}' cannot be deleted") \
  X(record_table_unknown_name, "NameError", "record table refers to unknown name '{}'") \
  X(record_field_names_no_class, "ValueError", "record field {} names no class") \
  X(record_table_names_no_class, "TypeError", "record table names '{}', which is not a class") \
  X(missing_attribute, "AttributeError", "{}") \
  X(record_too_many_fields, "ValueError", "record {} has more than {} fields") \
  X(record_required_after_default, "ValueError", "record {}: required field {} follows a default") \
  X(no_record_table, "LookupError", "no record table for {}.{}") \
  X(record_class_not_built, "LookupError", "record class {}.{} is not built by its module") \
  X(record_field_object_expected, "TypeError", "{}: {} object expected; got {}") \
  X(record_enumeration_value, "ValueError", "{}: {} is not a valid {}; expected one of {}") \
  X(record_field_without_value, "TypeError", "{} record has no value for field '{}'") \
  X(keyword_count_mismatch, "SystemError", "keyword names and values differ in number") \
  X(call_too_many_positional, "TypeError", "{}() takes at most {} positional arguments ({} given)") \
  X(call_unexpected_keyword, "TypeError", "{}() got an unexpected keyword argument '{}'") \
  X(call_argument_given_twice, "TypeError", "{}() got multiple values for argument '{}'") \
  X(call_argument_missing, "TypeError", "{}() missing required argument '{}'") \
  /* cpp/core/bindings/regen */ \
  X(segment_part_expected, "TypeError", "segment part expected; got {}") \
  X(one_locale_per_target_column, "ValueError", "one locale per target column expected") \
  X(json_path_not_str, "TypeError", "json_path must be a str") \
  X(json_path_too_long, "ValueError", "JSON path metadata exceeds the 64-million-character safety limit") \
  X(json_regeneration_closed, "ValueError", "the JSON i18n regeneration is closed") \
  X(json_source_root_unavailable, "ValueError", "Multilingual JSON source root is unavailable for target cloning") \
  X(document_item_shape, "TypeError", "document items must be (str, Data) pairs") \
  X(placement_not_watched, "RuntimeError", "the placement of translations is not watched") \
  X(regeneration_units_closed, "ValueError", "the units of the regeneration are closed") \
  X(xlsx_regeneration_closed, "ValueError", "the XLSX regeneration is closed") \
  /* cpp/core/bindings/io */ \
  X(output_file_closed, "ValueError", "the output file is closed") \
  X(missing_key, "KeyError", "{}") \
  X(json_key_type, "TypeError", "keys must be str, int, float, bool or None, not {}") \
  X(json_top_level_separator_expected, "ValueError", "Expected ',' or '}}' in top-level JSON object") \
  X(json_not_a_document_dump, "ValueError", "{!r} is not a JSON document dump: its top-level object has none of a dump's members (\"source_locale\", \"data\", ...)") \
  /* cpp/core/bindings/db */ \
  X(not_json_serializable, "TypeError", "Object of type {} is not JSON serializable") \
  X(row_walk_closed, "ValueError", "the document's row walk is closed") \
  X(tm_unit_integer_out_of_range, "ValueError", "translation-memory unit {!r} holds an integer out of range; PostgreSQL cannot store it") \
  X(tm_unit_targets_changed, "RuntimeError", "the targets of translation-memory unit {!r} changed during the load ({} when read, {} now); a unit must not change until it is stored") \
  X(tm_unit_lone_surrogate, "ValueError", "translation-memory unit {} holds a lone surrogate in its {}, which UTF-8 cannot encode; PostgreSQL cannot store it") \
  X(tm_unit_locale_too_long, "ValueError", "translation-memory unit {} has a targets key of {} bytes in UTF-8; the translation memory stores locales of at most {} bytes") \
  X(tm_unit_value_not_storable, "ValueError", "translation-memory unit {!r} holds {} in {}; PostgreSQL cannot store it") \
  X(tm_unit_too_large, "ValueError", "translation-memory unit {!r} requires {} serialized bytes; max_batch_bytes is {}") \
  /* cpp/core/bindings/office, office_worker */ \
  X(office_timed_out, "pavix.office.process._TimedOperationExpired", "") \
  X(office_worker_ended, "pavix.office.errors.OfficeWorkerError", "Office worker ended unexpectedly: {}") \
  X(translation_spool_closed, "ValueError", "the translation spool is closed") \
  X(office_translation_pairs, "TypeError", "office translations must be pairs of a unit id and Data") \
  X(translation_not_str, "TypeError", "a translation must be a str") \
  X(office_payload_not_object, "pavix.office.errors.OfficeProtocolError", "Office protocol payload must be an object") \
  X(max_bytes_not_positive, "ValueError", "max_bytes must be positive") \
  X(office_io_runner_closed, "pavix.office.errors.OfficeWorkerError", "Office worker I/O runner is closed") \
  /* cpp/core/bindings/tabular */ \
  X(unknown_tabular_column_part, "ValueError", "unknown part of a tabular export column") \
  X(row_reader_closed, "ValueError", "I/O operation on a closed row reader") \
  X(sheet_start_shape, "TypeError", "a sheet's start must be None or (layout, format label, target locale, first row)") \
  X(xlsx_sheet_index_unresolved, "ValueError", "XLSX sheet index {} does not resolve") \
  /* cpp/core/bindings/matching, types, logic */ \
  /* cpp/core/bindings/messages */ \
  X(nan_to_integer, "ValueError", "cannot convert NaN to integer") \
  X(infinity_to_integer, "OverflowError", "cannot convert Infinity to integer") \
  X(invalid_plural_number, "ValueError", "Invalid plural number {}") \
  X(unknown_plural_operand, "ValueError", "Unknown CLDR plural operand {!r}") \
  X(plural_number_too_long, "OverflowError", "Plural number {} has more than {} integer digits") \
  X(decimal_rounding_mode_unknown, "RuntimeError", "unknown decimal rounding mode") \
  X(missing_message_argument, "pavix.messages.message_format.MessageFormatError", "Missing message argument {!r}") \
  X(decimal_argument_without_text, "RuntimeError", "decimal argument without a decimal text") \
  X(decimal_difference_without_text, "RuntimeError", "decimal subtraction gave no decimal text") \
  X(one_character_expected, "ValueError", "one character expected") \
  X(message_parser_in_use, "RuntimeError", "the message parser is in use by another thread") \
  X(message_nesting_too_deep, "RecursionError", "maximum recursion depth exceeded while reading a message") \
  X(modulus_not_positive, "ValueError", "modulus must be positive") \
  /* cpp/core/bindings/html, json_i18n, po_extraction */ \
  X(read_by_another_thread, "RuntimeError", "{} is already being read by another thread") \
  X(html_read_not_bytes, "TypeError", "the HTML stream's read() must return bytes") \
  X(html_inline_code_kind_unknown, "RuntimeError", "HTML reader made an inline code of an unknown kind: {}") \
  X(json_file_changed_while_read, "RuntimeError", "JSON file changed while it was being read") \
  X(json_i18n_index_closed, "ValueError", "JSON i18n index is closed") \
  X(json_file_not_utf8, "ValueError", "JSON file is not UTF-8") \
  X(sqlite_integrity_error, "sqlite3.IntegrityError", "{}") \
  X(sqlite_internal_error, "sqlite3.InternalError", "{}") \
  X(sqlite_database_error, "sqlite3.DatabaseError", "{}") \
  X(sqlite_operational_error, "sqlite3.OperationalError", "{}") \
  X(po_unit_extension_key_unknown, "RuntimeError", "unknown PO unit extension key") \
  /* cpp/nativeformat/extension, record_binding */ \
  X(gettext_plural_root_shape, "TypeError", "a gettext plural root must be a tuple of 3 items") \
  X(batch_size_not_positive, "ValueError", "batch_size must be positive") \
  X(one_unit_id_per_record, "ValueError", "one unit id per record") \
  X(two_lists_of_same_length, "TypeError", "two lists of the same length expected") \
  X(batch_size_out_of_range, "ValueError", "batch_size must be between 1 and {}") \
  X(office_stream_item_shape, "ValueError", "Office stream items must be (unit_id, Data) tuples") \
  X(office_unit_not_representable, "ValueError", "Office unit {} cannot be represented by the native XLIFF exporter") \
  X(office_unit_not_xml10, "ValueError", "Office unit {} contains a character not permitted in XML 1.0") \
  X(office_datatype_not_xml10, "ValueError", "Office XLIFF datatype contains a character not permitted in XML 1.0") \
  X(already_borrowed, "RuntimeError", "Already borrowed") \
  X(already_mutably_borrowed, "RuntimeError", "Already mutably borrowed") \
  X(pavix_reader_closed, "RuntimeError", "Pavix reader is closed") \
  X(pavix_writer_closed, "RuntimeError", "Pavix writer is closed") \
  X(pavix_writer_aborted, "RuntimeError", "Pavix writer is aborted") \
  X(unknown_plural_category, "ValueError", "unknown plural category {}") \
  X(po_reader_closed, "RuntimeError", "native PO reader is closed") \
  X(po_locale_units_read, "RuntimeError", "the units of the per-locale catalogues were read already") \
  X(po_locale_catalogue_missing, "RuntimeError", "no per-locale catalogue {} to write: written already or never made") \
  X(interchange_reader_closed, "RuntimeError", "native interchange reader is closed") \
  X(unit_lone_surrogate, "pavix._output.output_failures.RefusedUnitError", "{} unit {} contains a lone surrogate, which is not permitted in XML 1.0") \
  X(tmx_target_without_locale, "ValueError", "TMX export of unit {}: its target has no locale to be written under; set the document's target_locale (or list exactly one locale in its target_locales)") \
  X(value_not_dict, "ValueError", "{} must be a dict") \
  X(count_negative, "OverflowError", "{} must not be negative") \
  X(count_too_large, "OverflowError", "{} is too large") \
  X(limit_not_positive, "ValueError", "{} must be greater than zero") \
  X(name_invalid, "ValueError", "invalid {}: {}") \
  X(str_expected_for_key, "TypeError", "str object expected for {} {}; got {}") \
  X(segment_part_kind, "ValueError", "segment part must be a TextPart or CodePart") \
  X(unit_type_error, "TypeError", "unit {}: {}") \
  X(io_error_text, "OSError", "{}") \
  X(signed_methods_too_many, "RuntimeError", "too many signed methods") \
  X(signed_method_parameters_invalid, "RuntimeError", "bad parameter list of a signed method") \
  /* cpp/core/bindings/importers */ \
  /* cpp/core/bindings/exporters */ \
  X(html_export_spool_closed, "ValueError", "the HTML export spool is closed") \
  X(html_nested_elements_reordered, "ValueError", "The translation of unit {!r} of {!r} does not place the tokens of the elements its text runs around ({}) once each, in the page's order: each element stays where the page has it, and the text on each side of it is written there") \
  X(export_projection_closed, "ValueError", "the export projection is closed") \
  X(json_export_spool_closed, "ValueError", "the JSON i18n export spool is closed") \
  X(idml_export_spool_closed, "ValueError", "the IDML export spool is closed") \
  X(inline_part_expected, "TypeError", "inline parts must be TextPart or CodePart") \
  X(idml_too_many_units, "ValueError", "IDML export exceeds {} translation units") \
  X(idml_unit_id_too_long, "ValueError", "IDML translation unit ID exceeds its size limit") \
  /* cpp/core/bindings/data */ \
  X(unknown_dictionary_field, "ValueError", "unknown dictionary field") \
  X(pair_expected_to_unpack, "ValueError", "expected 2 values to unpack (got {})") \
  /* cpp/core/bindings/parsers */ \
  X(stream_items_closed, "ValueError", "the units of this streamed document were closed before their end") \
  X(stream_items_consumed, "RuntimeError", "the units of this streamed document were read, converted or closed already: a stream can be read once (read the file again, or with pavix.parse to keep it)") \
  X(not_an_iterator, "TypeError", "'{}' object is not an iterator") \
  X(awaitable_reused, "RuntimeError", "cannot reuse already awaited __anext__()") \
  X(throw_argument_count, "TypeError", "throw expected 1 to 3 arguments") \
  X(exception_class_expected, "TypeError", "exceptions must be classes or instances deriving from BaseException, not {}") \
  /* cpp/core/bindings/api */ \
  X(class_reference_form, "ValueError", "class reference must be 'module:Name'") \
  X(argument_refused, "TypeError", "{}") \
  X(mapping_key_refused, "TypeError", "key {}: {}") \
  X(mapping_value_refused, "TypeError", "value of {}: {}") \
  X(sequence_item_refused, "TypeError", "item {}: {}") \
  X(unknown_parameter_check, "ValueError", "unknown parameter check {}") \
  X(unknown_argument_naming, "ValueError", "unknown argument naming '{}': call, dotted or argument") \
  X(positional_after_keyword_only, "ValueError", "positional parameters must come before keyword-only ones") \
  X(checker_call_shape, "TypeError", "the checker of {}() takes its {} arguments in the order of its parameters, by position or by name ({} given)") \
  X(document_argument_refused, "TypeError", "{}: argument 'document' must be a BaseStructure or StreamingStructure; got {}") \
  X(text_holds_nul, "ValueError", "{} holds U+0000; PostgreSQL cannot store it") \
  X(text_holds_lone_surrogate, "ValueError", "{} holds a lone surrogate (U+{} at index {}), which UTF-8 cannot encode; PostgreSQL cannot store it") \
  X(text_longer_than_stored, "ValueError", "{} takes {} bytes in UTF-8; the translation memory stores at most {}") \
  X(annotation_without_name, "LookupError", "{} binds no name for {}: import it there, so that its written functions can name it") \
  /* cpp/core/bindings/xliff */ \
  X(xliff_record_shape, "TypeError", "native XLIFF record must be a tuple of 8 items") \
  /* cpp/core/engine/regen */ \
  X(json_replacement_index_unavailable, "RuntimeError", "JSON replacement index is unavailable") \
  X(json_object_separator_expected, "ValueError", "Expected ',' or '}}' in JSON object") \
  X(json_array_separator_expected, "ValueError", "Expected ',' or ']' in JSON array") \
  X(json_path_too_deep, "ValueError", "JSON path exceeds the {}-level safety limit") \
  X(json_path_component_too_long, "ValueError", "JSON path component exceeds the 64-million-character safety limit") \
  X(json_encoded_path_too_long, "ValueError", "Encoded JSON path exceeds the 64-million-character safety limit") \
  X(json_replacement_unknown_locale_slot, "RuntimeError", "JSON replacement lookup for an unknown locale slot") \
  X(json_indentation_too_wide, "ValueError", "JSON indentation exceeds the {}-space safety limit") \
  X(json_regen_too_many_locales, "ValueError", "JSON i18n regeneration supports at most {} target locales") \
  X(json_i18n_locale_too_long, "ValueError", "JSON i18n locale exceeds the 1024-character safety limit") \
  X(json_i18n_source_locale_too_long, "ValueError", "JSON i18n source locale exceeds the 1024-character safety limit") \
  X(po_reader_unit_without_entry, "RuntimeError", "PO reader gave a unit without its entry") \
  X(po_entry_too_large, "ValueError", "PO entry exceeds its regeneration size limit") \
  X(po_file_ended_early, "RuntimeError", "{}PO file ended before the line its reader keyed") \
  X(column_reference_letters, "ValueError", "Column reference {!r} must use spreadsheet letters such as A or AB") \
  X(xlsx_shared_string_index_out_of_range, "ValueError", "XLSX shared-string index {} is out of range") \
  X(xlsx_row_too_many_cells, "ValueError", "XLSX row has more than {} cells") \
  X(xlsx_cell_column_beyond_limit, "ValueError", "XLSX cell column exceeds the {}-column worksheet limit") \
  X(xlsx_duplicate_cell_column, "ValueError", "XLSX row contains duplicate cell column {}") \
  X(xml_part_not_well_formed, "ValueError", "{} is not well-formed XML{}") \
  X(xlsx_sheet_unresolved, "ValueError", "XLSX sheet {!r} does not resolve") \
  X(xlsx_member_missing, "ValueError", "XLSX package is missing required member: {}") \
  X(decompression_limit_exceeded, "ValueError", "{} exceeds its decompression limit") \
  X(part_decompression_limit_exceeded, "ValueError", "{} exceeds its decompression limit: {}") \
  X(xml_part_too_many_attributes, "ValueError", "{} XML part has an element with more than {} attributes: {}") \
  X(member_size_mismatch, "ValueError", "{} size does not match its directory record") \
  X(xlsx_worksheet_size_mismatch, "ValueError", "XLSX worksheet size does not match its directory record: {}") \
  X(xlsx_no_worksheets, "ValueError", "XLSX workbook does not contain worksheets") \
  X(xlsx_worksheet_relationship_missing, "ValueError", "XLSX worksheet relationship is missing") \
  X(xlsx_external_worksheet_relationship, "ValueError", "external XLSX worksheet relationships are not supported") \
  X(xlsx_relationship_escapes_workbook, "ValueError", "XLSX worksheet relationship escapes the workbook directory: {!r}") \
  X(xlsx_relationship_member_missing, "ValueError", "XLSX worksheet relationship resolves to a missing member: {!r}") \
  X(xlsx_worksheet_relationship_unresolved, "ValueError", "XLSX worksheet relationship {!r} does not resolve") \
  X(xml_incompatible_string, "ValueError", "All strings must be XML compatible: Unicode or ASCII, no NULL bytes or control characters") \
  X(xlsx_target_column_beyond_limit, "ValueError", "XLSX target column exceeds the {}-column worksheet limit") \
  X(excel_character_limit, "ValueError", "{} exceeds Excel's {}-character limit") \
  X(xlsx_too_many_shared_strings, "ValueError", "XLSX sharedStrings.xml has more than {} entries") \
  X(output_size_limit_exceeded, "ValueError", "{} exceeds its output size limit") \
  X(regenerated_xml_not_utf8, "ValueError", "regenerated XML text is not UTF-8") \
  X(xml_encoding_unsupported, "ValueError", "XML encoding {} is not supported") \
  X(xml_original_not_valid, "ValueError", "XML original is not valid {} ({})") \
  X(regenerated_xml_unencodable, "ValueError", "regenerated XML cannot be written in {} ({})") \
  X(xlsx_member_damaged, "ValueError", "XLSX member {} is damaged: {}") \
  X(xml_not_well_formed, "ValueError", "{} is not well-formed{}") \
  X(xml_document_unclosed, "ValueError", "XML document ended before all elements were closed") \
  X(xml_document_without_root, "ValueError", "XML document does not contain a root element") \
  X(xml_record_too_many_elements, "ValueError", "XML record has more than {} elements") \
  X(xml_record_text_limit, "ValueError", "XML record exceeds its regeneration text limit") \
  X(xml_markup_not_located, "ValueError", "XML markup could not be located in the original's bytes") \
  X(xml_multiple_roots, "ValueError", "XML document contains multiple roots") \
  X(xml_events_not_nested, "ValueError", "XML event stream is not properly nested") \
  X(xml_record_character_unencodable, "ValueError", "{} cannot be written in {}: its {} holds a character the encoding lacks") \
  X(xml_epilog_too_large, "ValueError", "XML epilog exceeds its regeneration size limit") \
  X(doctype_unwritable, "ValueError", "the document type declaration cannot be written") \
  X(tmx_regen_no_place, "ValueError", "TMX regeneration of {}: the original has no place for the translation of unit {}") \
  X(tmx_regen_no_place_for_locale, "ValueError", "TMX regeneration of {}: the original has no place for the {} translation of unit {}") \
  X(xlsx_shared_strings_xml_too_large, "ValueError", "XLSX sharedStrings.xml exceeds its decompression limit") \
  X(xliff_regen_version_2, "ValueError", "{}: XLIFF 2.0 originals cannot be regenerated; only XLIFF 1.2 is rewritten") \
  X(xliff_regen_segments_unnamed, "ValueError", "{} names none of the {} segments (<mrk mtype=\"seg\">) of the target it replaces: keep their markers in the new text") \
  X(xliff_regen_source_segments_unnamed, "ValueError", "{} names none of the {} segments (<mrk mtype=\"seg\">) of its seg-source, and its target has none: one text cannot be split into them, give it their markers") \
  X(inline_code_prefix_undeclared, "ValueError", "inline code name {} uses an undeclared prefix") \
  X(inline_code_not_xml_name, "ValueError", "inline code name {} is not an XML name") \
  /* cpp/core/engine/exporters */ \
  X(idml_story_malformed, "ValueError", "{}: {}") \
  X(html_element_stream_unbalanced, "RuntimeError", "HTML parser returned an unbalanced element stream") \
  X(html_source_changed, "RuntimeError", "HTML source changed between indexing and serialization") \
  X(html_regen_no_place, "ValueError", "HTML regeneration of {!r}: the original has no place for the translation of unit {!r}") \
  X(idml_story_without_document_element, "ValueError", "IDML Story XML has no document element") \
  X(output_limit_exceeded, "ValueError", "{} exceeds its output limit") \
  X(idml_story_unwritable, "RuntimeError", "cannot write the IDML Story {}") \
  X(json_i18n_spool_path_order, "ValueError", "Invalid JSON i18n path ordering in export spool") \
  X(json_i18n_spool_value_node, "ValueError", "Invalid value node in JSON i18n export spool") \
  X(json_i18n_path_empty, "ValueError", "JSON i18n export paths must contain at least one component") \
  X(json_i18n_key_clash, "pavix._output.output_failures.RefusedUnitError", "JSON i18n nested output cannot hold both unit \"{}\" and unit \"{}\": one key path runs through the other's text; write flat JSON (nested=False) to keep both") \
  X(xlsx_writer_not_started, "RuntimeError", "the XLSX writer could not start") \
  X(xlsx_writer_sheet_not_added, "RuntimeError", "the XLSX writer could not add a sheet") \
  X(xlsx_sheet_row_limit, "ValueError", "XLSX sheet exceeds the {}-row limit") \
  X(xlsx_sheet_column_limit, "ValueError", "XLSX sheet exceeds the {}-column limit") \
  X(xlsx_cell_character_limit, "pavix._output.output_failures.RefusedUnitError", "XLSX cell {} exceeds the {}-character limit") \
  /* cpp/core/engine/tabular */ \
  X(xlsx_worksheet_inflates_too_much, "ValueError", "XLSX worksheet exceeds its decompression limit: {}") \
  X(xlsx_shared_strings_inflate_too_much, "ValueError", "XLSX shared strings exceed their decompression limit") \
  X(csv_not_utf8, "ValueError", "CSV input is not valid UTF-8 at byte {} on line {}: {}") \
  X(csv_cell_too_long, "ValueError", "CSV cell starting on line {} is longer than the {}-character limit") \
  X(compressed_size_limit_exceeded, "ValueError", "{} package exceeds its compressed size limit") \
  X(xlsx_row_number_invalid, "ValueError", "XLSX row number {} in {} is not valid") \
  X(xlsx_row_number_beyond_limit, "ValueError", "XLSX row number {} is beyond the {}-row limit") \
  X(xlsx_part_doctype, "ValueError", "XLSX part {} has a document type declaration") \
  X(xlsx_part_missing, "ValueError", "XLSX package has no part {}") \
  X(xlsx_cell_beyond_xfd, "ValueError", "XLSX row has a cell beyond column XFD (the {}-column limit)") \
  X(xlsx_part_ends_inside_row, "ValueError", "XLSX part {} ends inside a row") \
  X(xlsx_column_cell_too_long, "ValueError", "XLSX cell in column {} is longer than the {}-character limit") \
  X(xlsx_part_ends_inside_cell, "ValueError", "XLSX part {} ends inside a cell") \
  X(xlsx_cell_too_long, "ValueError", "XLSX cell is longer than the {}-character limit") \
  X(xlsx_shared_string_unresolved, "ValueError", "XLSX shared string index {} does not resolve") \
  X(worksheet_not_found, "ValueError", "Worksheet {} does not exist.") \
  /* cpp/core/engine/idml, html, io, json_i18n, data, db, types */ \
  X(idml_story_inflates_too_much, "ValueError", "IDML Story exceeds its decompression limit: {}") \
  X(html_nesting_too_deep, "ValueError", "HTML elements nested deeper than {} levels at line {}") \
  X(html_too_many_attributes, "ValueError", "HTML page has an element with more than {} attributes: {}") \
  X(html_decoding_failed, "RuntimeError", "HTML page decoding failed: {}") \
  X(html_pending_ordinal_twice, "RuntimeError", "HTML pending spool was given an ordinal twice") \
  X(json_read_failed, "RuntimeError", "{} at character offset {}") \
  X(unicode_normalisation_unavailable, "RuntimeError", "Unicode normalisation data is unavailable") \
  X(unicode_normalisation_failed, "RuntimeError", "Unicode normalisation failed") \
  X(json_translation_root_not_object, "TypeError", "Expected JSON object at translation root") \
  X(stored_suffix_not_integer, "TypeError", "int") \
  X(plural_table_pair_malformed, "RuntimeError", "malformed plural table pair") \
  X(plural_table_line_malformed, "RuntimeError", "malformed plural table line") \
  X(trigram_listing_malformed, "RuntimeError", "the server's trigram listing of a match scope is malformed at byte {}") \
  X(stored_integer_invalid, "ValueError", "invalid literal for int() with base 10: '{}'") \
  X(inline_code_referenced_twice, "pavix.types.content.TagIntegrityError", "Inline code {!r} is referenced more than once") \
  X(inline_code_reference_dangling, "pavix.types.content.TagIntegrityError", "Inline code reference {!r} is dangling") \
  X(inline_codes_unreferenced, "pavix.types.content.TagIntegrityError", "Inline codes are not referenced by parts: {}") \
  X(inline_pair_incomplete, "pavix.types.content.TagIntegrityError", "Inline pair {!r} is incomplete") \
  X(inline_code_unrepresentable, "pavix.types.content.TagIntegrityError", "Inline code {} ({}) cannot be represented as {}") \
  /* cpp/core/engine/messages */ \
  X(decimal_too_many_digits, "ValueError", "Decimal number exceeds the {}-digit limit for printing") \
  X(decimal_invalid_operation, "decimal.InvalidOperation", "[<class 'decimal.InvalidOperation'>]") \
  X(gettext_plural_token_unsupported, "pavix.messages.gettext_plural.GettextPluralError", "Unsupported token at character {}") \
  X(gettext_plural_too_many_tokens, "pavix.messages.gettext_plural.GettextPluralError", "Plural expression exceeds {} tokens") \
  X(gettext_plural_division_by_zero, "pavix.messages.gettext_plural.GettextPluralError", "Division by zero in plural expression") \
  X(gettext_plural_modulo_by_zero, "pavix.messages.gettext_plural.GettextPluralError", "Modulo by zero in plural expression") \
  X(gettext_plural_token_expected, "pavix.messages.gettext_plural.GettextPluralError", "Expected {}, got {}") \
  X(gettext_plural_token_unexpected, "pavix.messages.gettext_plural.GettextPluralError", "Unexpected token {}") \
  X(gettext_plural_too_deep, "pavix.messages.gettext_plural.GettextPluralError", "Plural expression nests too deeply") \
  X(gettext_plural_ended, "pavix.messages.gettext_plural.GettextPluralError", "Unexpected end of plural expression") \
  X(gettext_plural_operand_expected, "pavix.messages.gettext_plural.GettextPluralError", "Expected number, n, or parenthesis; got {}") \
  X(plural_forms_incomplete, "pavix.messages.gettext_plural.GettextPluralError", "Plural-Forms must contain nplurals and a terminated plural expression") \
  X(nplurals_out_of_range, "pavix.messages.gettext_plural.GettextPluralError", "nplurals must be between 1 and 32") \
  X(plural_index_out_of_range, "pavix.messages.gettext_plural.GettextPluralError", "Plural expression returned {}, outside 0..{} for n={}") \
  X(po_plural_unit_rule_unusable, "pavix.messages.gettext_plural.GettextPluralError", "{}unit {!r}, a plural message, cannot be given its forms by the header's Plural-Forms: {}: correct the Plural-Forms, as msgfmt -c would ask") \
  X(plural_argument_not_numeric, "pavix.messages.message_format.MessageFormatError", "Plural argument {!r} must be numeric") \
  X(message_pattern_too_long, "pavix.messages.message_format.MessageFormatError", "Message pattern exceeds {} characters") \
  X(message_token_expected, "pavix.messages.message_format.MessageFormatError", "Expected token at character {}") \
  X(message_argument_unterminated, "pavix.messages.message_format.MessageFormatError", "Unterminated argument") \
  X(message_character_expected, "pavix.messages.message_format.MessageFormatError", "Expected {!r} at character {}") \
  X(message_argument_style_unterminated, "pavix.messages.message_format.MessageFormatError", "Unterminated argument style") \
  X(message_nesting_exceeds, "pavix.messages.message_format.MessageFormatError", "Message nesting exceeds {}") \
  X(message_recursion_too_deep, "RecursionError", "maximum recursion depth exceeded while parsing a message") \
  X(message_closing_brace_unmatched, "pavix.messages.message_format.MessageFormatError", "Unmatched closing brace at character {}") \
  X(message_argument_name_empty, "pavix.messages.message_format.MessageFormatError", "Empty argument name at character {}") \
  X(message_plural_offset_invalid, "pavix.messages.message_format.MessageFormatError", "Invalid plural offset {!r}") \
  X(message_other_option_missing, "pavix.messages.message_format.MessageFormatError", "{} argument {!r} requires an 'other' option") \
  X(cldr_plural_relation_unsupported, "ValueError", "Unsupported CLDR {} plural relation: {!r}") \
  X(plural_category_unknown, "ValueError", "Unknown plural category {}") \
  /* cpp/core/engine/office, office_worker */ \
  X(office_compressed_too_large, "pavix.office.errors.OfficePackageError", "Office package exceeds max_compressed_bytes") \
  X(office_too_many_entries, "pavix.office.errors.OfficePackageError", "Office package has too many ZIP entries") \
  X(office_entry_name_unsafe, "pavix.office.errors.OfficePackageError", "Unsafe Office ZIP entry name: {!r}") \
  X(office_entry_duplicate, "pavix.office.errors.OfficePackageError", "Duplicate Office ZIP entry: {}") \
  X(office_entry_type_unsupported, "pavix.office.errors.OfficePackageError", "Unsupported Office ZIP entry type: {}") \
  X(office_uncompressed_too_large, "pavix.office.errors.OfficePackageError", "Office package exceeds max_uncompressed_bytes") \
  X(office_compression_ratio_suspicious, "pavix.office.errors.OfficePackageError", "Suspicious compression ratio in Office ZIP entry: {}") \
  X(office_package_macro_enabled, "pavix.office.errors.OfficeUnsupportedPackageError", "Macro-enabled Office packages are not supported") \
  X(office_package_encrypted, "pavix.office.errors.OfficeUnsupportedPackageError", "Encrypted Office packages are not supported") \
  X(office_directory_with_data, "pavix.office.errors.OfficePackageError", "Office directory entry contains data: {}") \
  X(office_content_types_missing, "pavix.office.errors.OfficePackageError", "Office package is missing [Content_Types].xml") \
  X(office_part_too_large, "pavix.office.errors.OfficePackageError", "Office XML part exceeds max_unit_bytes: {}") \
  X(office_package_type_unsupported, "pavix.office.errors.OfficeUnsupportedPackageError", "Unsupported OOXML package type") \
  X(office_entry_size_mismatch, "pavix.office.errors.OfficePackageError", "Office ZIP entry size does not match its directory record: {}") \
  X(office_package_kind_unexpected, "pavix.office.errors.OfficeUnsupportedPackageError", "Expected {} package, detected {}") \
  X(office_output_not_zip, "pavix.office.errors.OfficeValidationError", "Output Office package is not a valid ZIP archive") \
  X(office_output_kind_wrong, "pavix.office.errors.OfficeValidationError", "Output package is not {}") \
  X(office_part_unserializable, "pavix.office.errors.OfficeReinsertionError", "Unable to serialize Office XML part: {}") \
  X(office_rewritten_part_too_large, "pavix.office.errors.OfficeReinsertionError", "Office rewritten XML part exceeds max_unit_bytes: {}") \
  X(office_relationship_escapes, "pavix.office.errors.OfficePackageError", "Relationship target escapes package: {}") \
  X(office_limit_below_one, "pavix.office.errors.OfficeReinsertionError", "{} must be at least 1") \
  X(office_translation_missing, "pavix.office.errors.OfficeReinsertionError", "Missing translation for {}") \
  X(office_field_not_placed, "pavix._output.output_failures.RefusedUnitError", "The translation of unit {!r} ({}) leaves out field code {!r} ({}): each field of the paragraph stands once in its translation") \
  X(office_field_placed_twice, "pavix._output.output_failures.RefusedUnitError", "The translation of unit {!r} ({}) places field code {!r} ({}) more than once: each field of the paragraph stands once in its translation") \
  X(office_code_unknown, "pavix._output.output_failures.RefusedUnitError", "The translation of unit {!r} ({}) names inline code {!r}, which its source does not have: keep only the tokens of its source") \
  X(office_translations_unmatched, "pavix.office.errors.OfficeReinsertionError", "{} supplied translation unit(s) did not match source document") \
  X(office_translation_too_long, "pavix.office.errors.OfficeReinsertionError", "Office translation exceeds max_text_unit_chars") \
  X(office_translations_too_many, "pavix.office.errors.OfficeReinsertionError", "Office translations exceed {} ({})") \
  X(office_text_unit_too_long, "pavix.office.errors.OfficePackageError", "{} text unit exceeds max_text_unit_chars") \
  X(office_unit_id_duplicate, "pavix.office.errors.OfficePackageError", "Duplicate Office unit id: {}") \
  X(office_xml_entity_unresolved, "pavix.office.errors.OfficePackageError", "unresolved XML entity reference: &{};") \
  X(office_xml_malformed, "pavix.office.errors.OfficePackageError", "Malformed XML in Office part {}") \
  X(office_xml_too_deep, "pavix.office.errors.OfficePackageError", "Office part {} nests elements more than {} deep") \
  X(office_xml_too_many_attributes, "pavix.office.errors.OfficePackageError", "Office XML part has an element with more than {} attributes: {}") \
  X(office_link_not_placed, "pavix._output.output_failures.RefusedUnitError", "The translation of unit {!r} ({}) leaves out link code {!r} ({}): each link of the paragraph stands once in its translation, its two codes around its words") \
  X(office_link_placed_twice, "pavix._output.output_failures.RefusedUnitError", "The translation of unit {!r} ({}) places link code {!r} ({}) more than once: each link of the paragraph stands once in its translation, its two codes around its words") \
  X(office_link_misplaced, "pavix._output.output_failures.RefusedUnitError", "The translation of unit {!r} ({}) places link code {!r} ({}) where its link cannot stand: a link closes after it opens, and around no other link") \
  X(office_frame_too_large, "pavix.office.errors.OfficeProtocolError", "Office protocol frame exceeds max_frame_bytes") \
  X(office_frame_truncated, "pavix.office.errors.OfficeProtocolError", "Office protocol frame is truncated") \
  X(office_frame_magic_invalid, "pavix.office.errors.OfficeProtocolError", "Invalid Office protocol frame magic") \
  X(office_protocol_version_unsupported, "pavix.office.errors.OfficeProtocolError", "Unsupported Office protocol major version: {}") \
  X(office_payload_length_mismatch, "pavix.office.errors.OfficeProtocolError", "Office protocol payload length mismatch") \
  X(office_worker_stream_unavailable, "pavix.office.errors.OfficeWorkerError", "Office worker {} is unavailable") \
  X(office_worker_stdin_ended, "pavix.office.errors.OfficeWorkerError", "Office worker stdin ended unexpectedly") \
  X(os_error_on_file, "OSError", "{}: '{}'") \
  /* cpp/core/engine/format_detection, po_extraction */ \
  X(xml_without_element, "ValueError", "no element") \
  X(zip_probe_too_many_entries, "ValueError", "{} exceeds the {}-entry format-detection limit") \
  X(input_format_undetected, "ValueError", "Could not detect input format for {}") \
  X(input_file_format_undetected, "ValueError", "Could not detect input format for file: {}; a file of a format pavix reads under another name is read by its format's reader: pavix.parse.po, pavix.parse.xliff, pavix.parse.tmx, pavix.parse.csv, pavix.parse.xlsx, pavix.parse.docx, pavix.parse.pptx, pavix.parse.html, pavix.parse.idml, pavix.parse.json_i18n, pavix.parse.pavix_json or pavix.parse.pavix") \
  X(format_root_unsupported, "ValueError", "Unsupported localization format root: {}") \
  X(office_file_macro_enabled, "ValueError", "Macro-enabled Office files are not supported: {}") \
  X(office_bytes_macro_enabled, "ValueError", "Macro-enabled Office byte input is not supported") \
  X(office_probe_content_types_duplicate, "ValueError", "Office ZIP contains duplicate [Content_Types].xml entries") \
  X(office_probe_content_types_too_large, "ValueError", "Office [Content_Types].xml exceeds the format-detection size limit") \
  X(po_syntax_unsupported, "ValueError", "{}Unsupported PO syntax: {!r}") \
  X(po_literal_invalid, "ValueError", "{}Invalid PO string literal: {!r}") \
  X(po_line_too_long, "ValueError", "{}PO physical line exceeds the {}-byte content limit") \
  X(po_not_utf8, "ValueError", "{}PO input is not valid UTF-8: {}{}") \
  X(po_entry_count_limit, "ValueError", "{}PO entry exceeds the {}-{} limit") \
  X(po_continuation_before_field, "ValueError", "{}PO continuation appears before a field") \
  X(po_unit_id_base_lost, "RuntimeError", "PO unit ID registry lost its base entry") \
  /* cpp/nativeformat/format */ \
  X(tie_type_invalid, "ValueError", "'{}' is not a valid TieType") \
  X(po_unit_multiple_targets, "ValueError", "translation unit {} has multiple targets; select a target locale for PO export") \
  X(po_entry_raw_input_limit, "ValueError", "{}PO entry starting on line {} exceeds the {}-byte cumulative raw-input limit") \
  X(po_reader_syntax_unsupported, "ValueError", "{}unsupported PO syntax: {}") \
  X(po_translation_repeated, "ValueError", "{}a second {} in the entry starting on line {}: an entry holds one translation (msgstr, or one msgstr[n] per form), which msgfmt refuses otherwise") \
  X(po_translation_without_msgid, "ValueError", "{}{} stands in an entry without msgid (an entry is msgid, then its translation), which msgfmt refuses") \
  X(po_file_other_format, "ValueError", "{}: not a PO catalogue: the file is {}; read it with {}, or with pavix.parse.file, which finds a file's format") \
  X(po_entry_too_many_plural_forms, "ValueError", "{}PO entry starting on line {} has more than {} plural forms") \
  X(po_metadata_json_fault, "ValueError", "{} at line {} column {}") \
  X(po_metadata_json_invalid, "ValueError", "invalid PO metadata JSON: {}") \
  X(po_mode_unknown, "ValueError", "PO mode must be 'auto', 'gettext', 'source', or 'target_as_source', got {}") \
  X(po_unit_id_marker_limit, "ValueError", "PO unit ID exceeds the {}-byte marker limit") \
  X(po_plural_forms_limit, "ValueError", "PO plural entry exceeds the {}-form in-memory rendering limit") \
  X(po_plural_translations_limit, "ValueError", "PO plural translations exceed the {}-byte rendering limit") \
  X(po_metadata_bytes_limit, "ValueError", "PO metadata exceeds the {}-byte limit") \
  X(po_metadata_fields_limit, "ValueError", "PO metadata exceeds the {}-field limit") \
  X(po_header_flags_limit, "ValueError", "PO header exceeds the {}-flag limit") \
  X(po_rendering_limit, "ValueError", "PO {} exceeds the {}-byte rendering limit") \
  X(gettext_plural_index_invalid, "ValueError", "Invalid gettext plural index: {}") \
  X(gettext_plural_index_range, "ValueError", "Gettext plural index must be between 0 and {}, got {}") \
  X(gettext_plural_index_too_large, "ValueError", "Gettext plural index must not exceed {}, got {}") \
  X(po_unit_not_writable, "ValueError", "translation unit {} cannot be written as PO: {}") \
  X(po_msgfmt_line_feed_start, "ValueError", "its msgid and {} do not both begin with a line feed, which msgfmt refuses") \
  X(po_msgfmt_line_feed_end, "ValueError", "its msgid and {} do not both end with a line feed, which msgfmt refuses") \
  X(po_msgfmt_context_separator, "ValueError", "a text holds U+0004, which gettext reserves to separate msgctxt from msgid") \
  X(po_msgfmt_mixed_numbering, "ValueError", "its {} numbers some of its {} directives and not others, which msgfmt refuses") \
  X(po_msgfmt_no_nplurals, "ValueError", "it is a translated plural message and the catalogue's header has no Plural-Forms with nplurals, which msgfmt refuses; give the document a target locale") \
  X(po_msgfmt_format_arguments, "ValueError", "its {} does not take the arguments of its {} as a {} string does, which msgfmt refuses") \
  X(po_msgfmt_no_header, "ValueError", "its catalogue has no header entry, or an empty one, which msgfmt refuses; give the original a header entry (msgid \"\") with a Content-Type field") \
  X(po_msgfmt_byte_order_mark, "ValueError", "its catalogue begins with a byte-order mark, which msgfmt refuses; remove it from the original") \
  X(po_msgfmt_repeated_message, "ValueError", "its msgctxt and msgid repeat those of an earlier message, which msgfmt refuses") \
  X(po_msgfmt_empty_plural, "ValueError", "its msgid_plural is empty, and msgfmt refuses every translation of such a message, as one text or as msgstr[N] forms; give the original's msgid_plural a text, or remove it and any msgstr[N] lines") \
  X(po_plural_expression_too_deep, "ValueError", "{}: the Plural-Forms expression of its header nests more than {} levels deep") \
  X(po_msgfmt_plural_forms_header, "ValueError", "nothing was written to {}: msgfmt -c would refuse the Plural-Forms of its header, whose nplurals or expression gettext cannot use (an expression that does not read, divides by zero, or gives a count a negative form or one past nplurals); give the catalogue a Plural-Forms gettext reads, as \"nplurals=2; plural=(n != 1);\", or none and a target locale") \
  X(po_plural_expression_too_deep_written, "ValueError", "nothing was written to {}: the Plural-Forms expression of its header nests more than {} levels deep, past pavix's bound on reading one (msgfmt reads deeper ones); give it a flatter expression of the same rule") \
  X(po_msgfmt_forms_below_nplurals, "ValueError", "its {} forms are fewer than the nplurals={} of the catalogue's header, which msgfmt refuses") \
  X(po_msgfmt_form_past_nplurals, "ValueError", "its msgstr[{}] is past the nplurals={} of the catalogue's header, which msgfmt refuses") \
  X(po_units_refused_by_msgfmt, "ValueError", "nothing was written to {}: msgfmt -c would refuse {} of its translation units:{}{}") \
  X(po_unit_of_another_plural_rule, "ValueError", "translation unit {} is a form of Plural-Forms {}") \
  X(po_units_of_another_plural_rule, "ValueError", "nothing was written to {}: {} of its translation units are plural forms made under another Plural-Forms than the catalogue's {}, which cannot give every count the form they gave it:{}\nWrite the units of catalogues whose plural rules tell counts apart differently into catalogues of their own.") \
  X(po_msgfmt_line_feed_remedy, "ValueError", "A translation must begin and end with a line feed where its msgid does: a mark such as \"[xx] \" goes after the msgid's leading line feed (\"\\n[xx] Files\" for \"\\nFiles\"), and a trailing one stays last.") \
  X(po_msgfmt_separator_remedy, "ValueError", "Remove U+0004 from those texts: gettext cannot hold it.") \
  X(po_msgfmt_format_remedy, "ValueError", "A translation must take the arguments of the text it translates, as its format flag says: keep each placeholder of the msgid (of the msgid_plural for plural forms), numbered all or none.") \
  X(po_msgfmt_plural_remedy, "ValueError", "A plural message must have no more forms than the nplurals of the catalogue's Plural-Forms: give the document the target locale whose forms it holds.") \
  X(po_extension_entry_not_obsolete, "ValueError", "{} extension holds an entry that is not obsolete") \
  X(po_header_field_line_break, "ValueError", "PO header field {} contains a line break") \
  X(previous_literal_invalid, "ValueError", "Invalid previous PO string literal: {}") \
  X(previous_literal_escape_prefix, "ValueError", "Previous PO string ends with an escape prefix") \
  X(previous_hex_escape_invalid, "ValueError", "Invalid previous PO hexadecimal escape: {}") \
  X(xml_root_element_missing, "ValueError", "XML document does not contain the expected root element") \
  X(xml_declaration_misplaced, "ValueError", "XML declaration must be the first token and appear only once") \
  X(xml_doctype_misplaced, "ValueError", "XML doctype must appear before the root element and only once") \
  X(xml_element_after_root, "ValueError", "XML document contains an element after the root element") \
  X(xml_unexpected_closing_element, "ValueError", "XML document contains an unexpected closing element") \
  X(xml_text_outside_root, "ValueError", "XML document contains text outside the root element") \
  X(xml_cdata_outside_root, "ValueError", "XML document contains CDATA outside the root element") \
  X(xml_reference_outside_root, "ValueError", "XML document contains an entity reference outside the root element") \
  X(xml_ended_inside_unit, "ValueError", "XML document ended inside a translation unit") \
  X(xml_ended_inside_root, "ValueError", "XML document ended before the root element was closed") \
  X(complex_unit_range_invalid, "ValueError", "invalid complex-unit byte range") \
  X(complex_unit_too_long, "ValueError", "complex translation unit exceeds the {}-byte limit") \
  X(xml_root_unexpected, "ValueError", "expected {} XML root, found {}") \
  X(xliff_export_without_source_locale, "ValueError", "XLIFF export requires a source locale") \
  X(unit_duplicate_targets, "ValueError", "translation unit {} has duplicate targets for {}") \
  X(tmx_export_without_target_locale, "ValueError", "TMX export requires a locale for the selected target") \
  X(tmx_inline_pair_not_nested, "ValueError", "TMX inline pair {} is not properly nested") \
  X(tmx_inline_pair_not_closed, "ValueError", "TMX inline pair {} is not closed") \
  X(file_name_contains_nul, "OSError", "file name contained an unexpected NUL byte") \
  X(buffered_data_unwritten, "OSError", "failed to write the buffered data") \
  X(placeholder_field_failed, "pavix._output.output_failures.RefusedUnitError", "unit {}, {}: {}") \
  X(po_entry_spool_lost_entry, "RuntimeError", "PO entry spool lost an entry") \
  X(po_entry_too_large_to_store, "ValueError", "PO entry too large to store") \
  X(packed_codes_without_attribute_set, "RuntimeError", "packed inline codes name no attribute set") \
  X(placeholder_input_too_large, "ValueError", "placeholder input is {} bytes; limit is {}") \
  X(placeholder_occurrence_limit, "ValueError", "placeholder occurrence limit {} exceeded") \
  X(placeholder_too_large, "ValueError", "placeholder at byte {} exceeds the {}-byte limit") \
  X(placeholder_nesting_too_deep, "ValueError", "placeholder at byte {} exceeds the nesting limit {}") \
  X(placeholder_syntax_unknown, "ValueError", "unknown placeholder syntax {}") \
  X(tag_map_key_duplicate, "ValueError", "duplicate tag-map key {}") \
  X(code_part_reference_duplicate, "ValueError", "duplicate code-part reference {}") \
  X(code_part_without_entry, "ValueError", "code-part reference {} has no tag-map entry") \
  X(tag_map_entry_unreferenced, "ValueError", "tag-map entry {} has no code-part reference") \
  X(text_parts_mismatch, "ValueError", "text parts do not reproduce the associated plain text") \
  X(projection_metadata_present, "ValueError", "tag-map entry {} already contains Pavix placeholder projection metadata") \
  X(projected_token_invalid, "ValueError", "invalid projected placeholder token {}") \
  X(projected_sequence_mismatch, "ValueError", "projected placeholder sequence expected {}, got {}") \
  X(runtime_placeholder_without_text, "ValueError", "runtime placeholder {} has no exact original text") \
  X(token_namespace_exhausted, "ValueError", "could not allocate a collision-free placeholder token namespace") \
  X(placeholder_signature_incompatible, "ValueError", "candidate placeholder signature {} is incompatible with query signature {}") \
  X(target_placeholder_unmapped, "ValueError", "target placeholder {} ({}) does not map to the candidate source") \
  X(target_placeholder_incompatible, "ValueError", "target placeholder {} ({}) has an incompatible role or value type") \
  X(reform_output_too_large, "ValueError", "reformed placeholder output exceeds the {}-byte limit at {} bytes") \
  X(projected_token_unknown, "ValueError", "translated target contains unknown projected placeholder token {}: keep only the tokens the unit was read with") \
  X(projected_token_repeated, "ValueError", "translated target repeats projected placeholder token {}: keep each token once") \
  X(projected_token_missing, "ValueError", "translated target is missing projected placeholder token {}: keep each token in the translation") \
  X(projected_token_missing_standing_for, "ValueError", "translated target is missing projected placeholder token {}, which stands for {}: keep each token in the translation") \
  X(unnumbered_argument_moved, "ValueError", "translated target moves projected placeholder token {}, whose placeholder takes its argument from its place and cannot name it: keep such placeholders in the order of the source, or give the source placeholders that name or number their arguments") \
  X(inline_token_order, "ValueError", "translated target places projected inline token {} in an invalid order") \
  X(interchange_write_failed, "OSError", "failed to write Pavix document: {}") \
  X(interchange_duplicate_key, "ValueError", "duplicate key {} in {}") \
  X(interchange_line_too_long, "ValueError", "canonical line is {} bytes; maximum is {} bytes") \
  X(interchange_writer_state, "RuntimeError", "cannot {} while writer is {}") \
  X(xml_output_forbidden_character, "pavix._output.output_failures.RefusedUnitError", "{} contains U+{}, which is not permitted in XML 1.0") \
  X(xml_reader_stopped, "RuntimeError", "the reader stopped at an earlier error") \
  X(packed_codes_damaged, "RuntimeError", "packed inline codes are damaged") \
  X(unit_id_registry_file_failed, "OSError", "cannot read {}: the unit ID registry's file in the temporary folder {} failed: {}") \
  X(unit_id_registry_unavailable, "OSError", "unit ID registry is unavailable after an I/O failure") \
  X(unit_id_disk_table_unavailable, "OSError", "unit ID registry disk table is unavailable after an I/O failure") \
  X(unit_id_registry_size_overflow, "OSError", "unit ID registry size overflow") \
  X(unit_id_no_vacant_slot, "OSError", "unit ID registry table has no vacant slot") \
  X(unit_id_not_registered, "OSError", "unit ID is not registered") \
  X(unit_id_suffix_overflow, "OSError", "unit ID suffix counter overflow") \
  X(unit_id_short_read, "OSError", "failed to fill whole buffer") \
  X(unit_id_file_size_unrepresentable, "OSError", "file size does not fit a file offset") \
  /* cpp/common */ \
  X(translations_disagree, "pavix._output.output_failures.RefusedUnitError", "unit {} holds two different translations for {} (its target and targets[{}]) and nothing tells which one was edited: make them equal or remove one") \
  X(translation_locale_unsaid, "pavix._output.output_failures.UnplacedTranslationError", "unit {} holds translations for {} and nothing says which one to write: name the locale to write, or write one output per locale") \
  X(translation_detail_ambiguous, "pavix._output.output_failures.UnplacedTranslationError", "unit {} holds no translation for {} but one for each of {}, that language at other levels of detail: keep one of them, or write them under their own locales") \
  X(po_literal_not_quoted, "ValueError", "{}invalid PO string literal: {}") \
  X(po_literal_escape_prefix, "ValueError", "{}PO string ends with an escape prefix") \
  X(po_literal_hex_without_digits, "ValueError", "{}PO hexadecimal escape has no digits") \
  X(po_literal_escape_too_large, "ValueError", "{}invalid PO escape: number too large to fit in target type") \
  X(po_literal_not_scalar_value, "ValueError", "{}PO escape does not encode a Unicode scalar value: U+{}") \
  X(po_literal_not_utf8, "ValueError", "{}PO string literal is not valid UTF-8 after unescaping: {}") \
  X(text_not_utf8, "ValueError", "cannot decode text as UTF-8") \
  X(text_not_encodable, "ValueError", "cannot encode text as UTF-8") \
  X(case_change_failed, "ValueError", "cannot change the case of text") \
  X(zip_package_compressed_too_large, "ValueError", "{} package exceeds its compressed size limit") \
  X(zip_package_too_many_entries, "ValueError", "{} package has more than {} ZIP entries") \
  X(zip_entry_duplicate, "ValueError", "duplicate {} ZIP entry: {}") \
  X(zip_entry_encrypted, "ValueError", "encrypted {} ZIP entries are not supported") \
  X(zip_entry_special, "ValueError", "{} {} ZIP entry is not supported: {}") \
  X(zip_directory_entry_data, "ValueError", "{} directory entry contains data: {}") \
  X(zip_entry_too_large, "ValueError", "{} ZIP entry exceeds its size limit: {}") \
  X(zip_package_uncompressed_too_large, "ValueError", "{} package exceeds its decompression limit") \
  X(zip_compression_ratio_suspicious, "ValueError", "suspicious compression ratio in {} ZIP entry: {}") \
  X(zip_entries_overlap, "ValueError", "{} package has overlapping ZIP entries: {}") \
  X(zip_layout_refused, "ValueError", "ZIP directory records cannot be laid out: {}") \
  X(zip_member_name_unsafe, "ValueError", "unsafe {}: {!r}") \
  /* cpp/common/src/io */ \
  X(file_not_opened, "OSError", "cannot open {}: {}") \
  X(file_not_written, "OSError", "cannot write {}: {}") \
  X(file_not_closed, "OSError", "cannot close {}: {}") \
  X(working_directory_unreadable, "OSError", "cannot read the working directory: {}") \
  X(temporary_file_not_created, "OSError", "cannot create a temporary file in {}: {}") \
  X(temporary_names_exhausted, "OSError", "no free temporary file name in {}: {}") \
  X(path_not_inspected, "OSError", "cannot inspect {}: {}") \
  X(output_not_linked, "OSError", "cannot link the output into {}: {}") \
  X(permissions_not_set, "OSError", "cannot set permissions: {}") \
  X(file_not_inspected, "OSError", "cannot inspect the file: {}") \
  X(file_not_synced, "OSError", "cannot sync the file: {}") \
  X(directory_not_opened, "OSError", "cannot open the directory {}: {}") \
  X(directory_not_synced, "OSError", "cannot sync the directory {}: {}") \
  X(file_not_replaced, "OSError", "cannot replace {}: {}") \
  X(file_not_removed, "OSError", "cannot remove {}: {}") \
  X(named_output_not_written, "OSError", "cannot write the {}: {}") \
  X(sqlite_failed, "RuntimeError", "SQLite error: {}") \
  X(sqlite_spool_closed, "ValueError", "the SQLite spool is closed") \
  /* cpp/common/src/zip */ \
  X(zip_not_a_zip_file, "ValueError", "File is not a zip file: {}") \
  X(zip_member_checksum_wrong, "ValueError", "Bad CRC-32 of a ZIP member: {}") \
  X(zip_member_encrypted, "ValueError", "Encrypted ZIP members are not supported") \
  X(zip_compression_method_unsupported, "ValueError", "Unsupported ZIP compression method") \
  X(zip_compression_method_number_unsupported, "ValueError", "Unsupported ZIP compression method {}") \
  X(zip_member_data_damaged, "ValueError", "Damaged compressed data in a ZIP member: {}") \
  X(zip_failed, "ValueError", "ZIP error: {}") \
  X(zip_file_failed, "ValueError", "{}: {}") \
  X(zip_directory_damaged, "ValueError", "{}: File is not a zip file: damaged central directory") \
  X(zip_member_ends_early, "ValueError", "ZIP member {} ends before its declared size") \
  X(zip_member_too_long, "ValueError", "ZIP member {} is longer than its declared size") \
  X(zip_members_inflate_too_much, "ValueError", "ZIP members read from one package exceed {} uncompressed bytes: {}") \
  X(zip_archive_not_written, "ValueError", "Cannot write ZIP archive: {}") \
  X(zip_source_changed, "ValueError", "the source file {} changed during the run (cut, rewritten or replaced); run again once it stays unchanged") \
  X(zip_member_not_added, "ValueError", "Cannot add ZIP member {}: {}") \
  X(zip_part_size_not_as_written, "OSError", "the part {} holds {} bytes where {} were written to it: its file was cut or changed while it was written, so nothing was packed") \
  X(zip_part_hole, "OSError", "the part {} holds a NUL byte at byte {} of the {} written to it: its file was cut while it was written, so nothing was packed") \
  X(zip_extra_field_not_copied, "ValueError", "Cannot copy a ZIP extra field: {}") \
  /* cpp/common/include/pavix/py */ \
  X(already_executing, "ValueError", "{} already executing") \
  X(binding_not_listed, "ImportError", "binding '{}' is not listed by the module") \
  X(listed_binding_not_registered, "ImportError", "listed binding '{}' is not registered") \
  X(one_argument_call_not_fresh, "RuntimeError", "install_one_argument_call: not a fresh vectorcall function") \
  X(unit_text_not_utf8, "pavix._output.output_failures.RefusedUnitError", "unit {} holds a lone surrogate, which UTF-8 cannot encode") \
  /* cpp/core/bindings/tmx */ \
  X(tmx_record_shape, "TypeError", "native TMX record expected: a tuple of (bool, str, str, str or None, list, str, dict, bytes or None)") \
  /* cpp/core/bindings/format_detection */ \
  X(office_format_expected, "ValueError", "expected one of the office formats xlsx, docx, pptx")
// clang-format on

#define PAVIX_ERROR_CODE(name, cls, text) name,
// Expands the table with a macro that keeps the first column alone, so the codes count up from 0
// in row order: `value_below_minimum` is 0, `unknown_enumeration_member` 1, `object_expected` 2.
// Adding or moving a row renumbers those after it, so a number must not be stored or shared
// between builds. Names must be distinct C++ identifiers, or the enum does not compile. Notes
// between rows have to be block comments: lines are joined at the backslashes before comments are
// removed, so a `//` note would swallow the rest of the table. `PAVIX_ERROR_TABLE` stays defined
// for further expansions; only the helper macro is undefined.
enum class ErrorCode : std::uint16_t { PAVIX_ERROR_TABLE(PAVIX_ERROR_CODE) };
#undef PAVIX_ERROR_CODE

// One row of the table.
struct ErrorEntry {
  // The three fields are views and own nothing, so the text behind them has to outlive the entry,
  // as string literals do. For `ErrorCode::value_below_minimum` the row reads: name
  // "value_below_minimum", class "ValueError", text "{} must be at least {}".
  std::string_view name;       // the code's name
  // In a dotted name the class is what follows the last dot:
  // "pavix.messages.message_format.MessageFormatError" is `MessageFormatError` in the module
  // `pavix.messages.message_format`. The dotted form also serves standard library classes outside
  // the builtins, such as "decimal.InvalidOperation" and "sqlite3.IntegrityError". It is plain
  // text to the C++ compiler, so moving or renaming a Python class means changing its rows here by
  // hand.
  std::string_view raised_as;  // "ValueError", or "module.Class"
  // Slots are filled from left to right and carry no names or numbers, so rewording a row so that
  // its slots change places also means reordering the arguments at the places that throw it. A
  // literal brace has to be doubled: "Expected ',' or '}}' in JSON object" reads "Expected ',' or
  // '}' in JSON object" once made. Where a slot touches the next word, as in "{}PO file ended
  // before the line its reader keyed", the argument has to bring its own separator or be empty.
  std::string_view format;     // the text with its slots
};

// Gives the row as written, its slots unfilled; `error_message` and `error_text` give the filled
// text. The result is a reference, which leaves no way to say that a code has no row, so `code`
// has to be one of the enumerators and not some number cast to `ErrorCode`.
const ErrorEntry& error_entry(ErrorCode code);

// Whether the row refuses an argument of the call rather than something a file holds: met
// while a file is read (a batch size judged at the first batch, a placeholder syntax name at
// the first unit), it is raised naming no file.
bool refuses_argument(ErrorCode code);

// An argument of a message: a text, or an integer written in decimal.
struct ErrorArgument {
  // The constructors are not marked explicit, so a call to `error_message`, `error_text` or
  // `throw_error_with` can list texts and numbers side by side in braces, as in `{path, 5}`. The
  // viewed characters are copied by length into `text`, so the view may refer to a temporary, need
  // not end in a NUL, and keeps any NUL it holds.
  ErrorArgument(std::string_view value) : text(value) {}
  // Needed besides the `std::string_view` overload for strings written straight into a braced
  // list: going from `std::string` to a view and from the view to `ErrorArgument` would take two
  // user-defined conversions, and C++ applies just one implicitly.
  ErrorArgument(const std::string& value) : text(value) {}
  // Takes string literals, which reach it from `throw_error` as arrays and decay to a pointer.
  // Without this overload a literal would convert equally well to `std::string_view` and to
  // `std::string`, and the call would be ambiguous. The pointer must not be null and must lead to
  // NUL-terminated text, as the `std::string` constructor requires; the copy stops at the first
  // NUL.
  ErrorArgument(const char* value) : text(value) {}
  // `bool` and `char` count as integral types, but `std::to_string` would turn `true` into "1" and
  // 'A' into "65", so both are left out and passing one does not compile; the caller passes a text
  // instead. `std::uint8_t` is accepted and prints as a number, so 65 gives "65". Floating-point
  // values and scoped enumerations are not integral and need a conversion by the caller. Digits
  // are written without grouping: 16384 gives "16384", and -5 gives "-5".
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>)
      ErrorArgument(Integer value)
      : text(std::to_string(value)) {}
  // An owned copy, so the argument does not depend on the value it was made from. Nothing records
  // which constructor ran: the number 5 and the text "5" are the same argument from here on. An
  // integer therefore belongs in a "{}" slot, since "{!r}" shows its argument as a quoted str and
  // would give '5'.
  std::string text;
};

// The message of `code` with its slots filled, as parts (a quoted part per "{!r}").
std::vector<MessagePart> error_message(ErrorCode code,
                                       std::initializer_list<ErrorArgument> arguments);

// The same message as one text, quoted parts by the engines' rule; for failures kept as
// values (an I/O error's text) until the binding raises them.
std::string error_text(ErrorCode code, std::initializer_list<ErrorArgument> arguments);

// Throws the error of `code`: the family type of its class (ValueError, TypeError,
// OverflowError, RuntimeError, a ValueError for the class of a refused unit; NamedError for
// every other class), its code and message set.
[[noreturn]] void throw_error_with(ErrorCode code, std::initializer_list<ErrorArgument> arguments);

// Pass one argument per slot, in the order of the text:
// `throw_error(ErrorCode::value_below_minimum, "batch_size", 1)` raises a ValueError reading
// "batch_size must be at least 1". A row without slots, such as `invalid_json_string`, takes the
// code alone. The template compares neither the number nor the order of the arguments with the
// row, and two swapped strings still compile: "cannot open {}: {}" wants the path first, then the
// reason. Because the function is `[[noreturn]]`, a call may end a branch of a function that
// returns a value, with no `return` after it.
template <class... Arguments>
[[noreturn]] void throw_error(ErrorCode code, const Arguments&... arguments) {
  // Each argument becomes an `ErrorArgument` in a temporary array that lasts until this call is
  // left, which happens by the exception. Stack unwinding then destroys the array, so whatever the
  // exception carries has to be its own copy and not a view into these arguments. Turning the
  // mixed types into one list here also leaves the template thin: the work is done by a single
  // ordinary function.
  throw_error_with(code, {ErrorArgument(arguments)...});
}

// The error of type `Failure` whose message is the row `code` with `arguments` in its slots,
// for a family error that carries more than its message: `Failure(code, parts)`, or
// `Failure(leading, code, parts)` when `leading` is given (an errno, a kind, a class name).
template <class Failure, class... Arguments>
Failure table_error(ErrorCode code, const Arguments&... arguments) {
  // Returns the error instead of throwing it, so the caller writes `throw
  // table_error<Failure>(...)` or keeps the value. `Failure` cannot be deduced and has to be
  // named. It decides the C++ type by itself: the row's `raised_as` is not consulted, so the
  // caller must pick a type that fits the row's class. The message is handed over as parts and not
  // as finished text, so what fills a "{!r}" slot, such as the sheet name in "XLSX sheet {!r} does
  // not resolve", is still marked as quoted when the interpreter's repr() can be applied to it.
  return Failure(code, error_message(code, {ErrorArgument(arguments)...}));
}

// The position of the code picks the overload. In `table_error<Failure>(2,
// ErrorCode::file_not_opened, path, reason)` the 2 does not convert to `ErrorCode`, which rules
// out the overload above; in a call that starts with the code, the text or number after it does
// not convert to `ErrorCode`, which rules out this one. A leading value that is itself an
// `ErrorCode` would fit both, so it should have another type. Name `Failure` alone between the
// angle brackets: a second explicit type would mean `Leading` here but the first message argument
// above.
template <class Failure, class Leading, class... Arguments>
Failure table_error(Leading leading, ErrorCode code, const Arguments&... arguments) {
  // `leading` was taken by value, so an `errno` passed in is already saved before `error_message`
  // allocates memory and might change it. Moving that copy on spares a second copy of a string;
  // for an integer it is a plain copy. The compiler may evaluate the move and the message in
  // either order, which does no harm because the message does not use `leading`. With 2,
  // `file_not_opened`, "a.po" and "No such file or directory", `Failure` receives 2, the code, and
  // the parts of "cannot open a.po: No such file or directory".
  return Failure(std::move(leading), code, error_message(code, {ErrorArgument(arguments)...}));
}

}  // namespace pavix
