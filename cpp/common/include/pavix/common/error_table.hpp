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
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix {

// Rows are grouped by the folder that throws them, one comment line per folder. A message
// thrown from more than one folder sits in the first group. Each line ends in a backslash.
// clang-format off
#define PAVIX_ERROR_TABLE(X) \
  /* shared by several folders */ \
  X(batch_size_below_one, "ValueError", "batch_size must be at least 1") \
  X(unknown_enumeration_member, "TypeError", "unknown enumeration member") \
  X(object_expected, "TypeError", "{} object expected; got {}") \
  X(json_object_expected, "TypeError", "Expected JSON object, got {}") \
  X(invalid_json_string, "ValueError", "Invalid JSON string") \
  X(cannot_unpack_non_iterable, "TypeError", "cannot unpack non-iterable {} object") \
  X(not_enough_values_to_unpack, "ValueError", "not enough values to unpack (expected {}, got {})") \
  X(too_many_values_to_unpack, "ValueError", "too many values to unpack (expected {})") \
  X(complex_unit_without_xml, "ValueError", "Native {} parser returned a complex unit without XML") \
  /* cpp/common/src/py (the binding toolkit and the record engine) */ \
  X(record_field_missing, "AttributeError", "'{}' object has no attribute '{}'") \
  /* cpp/core/bindings/regen */ \
  /* cpp/core/bindings/io */ \
  /* cpp/core/bindings/db */ \
  /* cpp/core/bindings/office, office_worker */ \
  X(office_timed_out, "pavix.office.process._TimedOperationExpired", "") \
  X(office_worker_ended, "pavix.office.errors.OfficeWorkerError", "Office worker ended unexpectedly: {}") \
  /* cpp/core/bindings/tabular */ \
  /* cpp/core/bindings/matching, types, logic */ \
  /* cpp/core/bindings/messages */ \
  X(nan_to_integer, "ValueError", "cannot convert NaN to integer") \
  X(infinity_to_integer, "OverflowError", "cannot convert Infinity to integer") \
  X(invalid_plural_number, "ValueError", "Invalid plural number {}") \
  X(unknown_plural_operand, "ValueError", "Unknown CLDR plural operand {!r}") \
  X(plural_number_too_long, "OverflowError", "Plural number {} has more than {} integer digits") \
  /* cpp/core/bindings/html, json_i18n, po_extraction */ \
  /* cpp/nativeformat/extension, record_binding */ \
  /* cpp/core/bindings/importers */ \
  /* cpp/core/bindings/exporters */ \
  X(unit_pair_expected, "TypeError", "tuple[str, pavix.data.structure.Data] object expected") \
  X(inline_part_expected, "TypeError", "inline parts must be TextPart or CodePart") \
  X(idml_too_many_units, "ValueError", "IDML export exceeds {} translation units") \
  X(idml_unit_id_too_long, "ValueError", "IDML translation unit ID exceeds its size limit") \
  /* cpp/core/bindings/data */ \
  X(unknown_dictionary_field, "ValueError", "unknown dictionary field") \
  X(pair_expected_to_unpack, "ValueError", "expected 2 values to unpack (got {})") \
  /* cpp/core/bindings/parsers */ \
  X(not_an_iterator, "TypeError", "'{}' object is not an iterator") \
  X(awaitable_reused, "RuntimeError", "cannot reuse already awaited __anext__()") \
  X(throw_argument_count, "TypeError", "throw expected 1 to 3 arguments") \
  X(exception_class_expected, "TypeError", "exceptions must be classes or instances deriving from BaseException, not {}") \
  /* cpp/core/bindings/api */ \
  X(class_reference_form, "ValueError", "class reference must be 'module:Name'") \
  X(argument_refused, "TypeError", "{}") \
  X(function_without_code, "AttributeError", "__code__") \
  X(unknown_parameter_check, "ValueError", "unknown parameter check") \
  X(positional_after_keyword_only, "ValueError", "positional parameters must come before keyword-only ones") \
  /* cpp/core/bindings/xliff */ \
  X(xliff_record_shape, "TypeError", "native XLIFF record must be a tuple of 8 items") \
  /* cpp/core/bindings/tmx */ \
  X(tmx_record_shape, "TypeError", "native TMX record expected: a tuple of (bool, str, str, str or None, list, str, dict, bytes or None)") \
  X(batch_units_below_one, "ValueError", "batch_units must be at least 1") \
  X(batch_bytes_below_one, "ValueError", "batch_bytes must be at least 1")
// clang-format on

#define PAVIX_ERROR_CODE(name, cls, text) name,
enum class ErrorCode : std::uint16_t { PAVIX_ERROR_TABLE(PAVIX_ERROR_CODE) };
#undef PAVIX_ERROR_CODE

// One row of the table.
struct ErrorEntry {
  std::string_view name;       // the code's name
  std::string_view raised_as;  // "ValueError", or "module.Class"
  std::string_view format;     // the text with its slots
};

const ErrorEntry& error_entry(ErrorCode code);

// An argument of a message: a text, or an integer written in decimal.
struct ErrorArgument {
  ErrorArgument(std::string_view value) : text(value) {}
  ErrorArgument(const std::string& value) : text(value) {}
  ErrorArgument(const char* value) : text(value) {}
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>)
      ErrorArgument(Integer value)
      : text(std::to_string(value)) {}
  std::string text;
};

// The message of `code` with its slots filled, as parts (a quoted part per "{!r}").
std::vector<MessagePart> error_message(ErrorCode code,
                                       std::initializer_list<ErrorArgument> arguments);

// Throws the error of `code`: the family type of its class (ValueError, TypeError,
// OverflowError, RuntimeError; NamedError for every other class), its code and message set.
[[noreturn]] void throw_error_with(ErrorCode code, std::initializer_list<ErrorArgument> arguments);

template <class... Arguments>
[[noreturn]] void throw_error(ErrorCode code, const Arguments&... arguments) {
  throw_error_with(code, {ErrorArgument(arguments)...});
}

}  // namespace pavix
