#include "pavix/common/error_table.hpp"

#include <algorithm>
#include <array>

#include "pavix/text/quoted_form.hpp"

namespace pavix {
namespace {

#define PAVIX_ERROR_ENTRY(name, cls, text) ErrorEntry{#name, cls, text},
constexpr std::array kEntries{PAVIX_ERROR_TABLE(PAVIX_ERROR_ENTRY)};
#undef PAVIX_ERROR_ENTRY

// The rows that judge an argument where a read first uses it.
constexpr std::array kArgumentRows{
    ErrorCode::value_below_minimum,        ErrorCode::batch_size_not_positive,
    ErrorCode::batch_size_out_of_range,    ErrorCode::limit_not_positive,
    ErrorCode::placeholder_syntax_unknown, ErrorCode::po_mode_unknown,
    ErrorCode::reading_mode_unknown,       ErrorCode::interchange_format_unknown,
};

// The number of slots of a text, or -1 when a brace stands alone. It looks at each character
// once: the table is checked while it compiles, within the compiler's budget of steps.
constexpr int slot_count(std::string_view format) {
  int slots = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char brace = format[i];
    if (brace != '{' && brace != '}') continue;
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (next == brace) {  // "{{" or "}}"
      ++i;
    } else if (brace == '{' && next == '}') {
      ++slots;
      ++i;
    } else if (brace == '{' && format.substr(i, 4) == "{!r}") {
      ++slots;
      i += 3;
    } else {
      return -1;
    }
  }
  return slots;
}

constexpr bool well_formed() {
  for (const ErrorEntry& entry : kEntries) {
    if (slot_count(entry.format) < 0 || entry.raised_as.empty()) return false;
  }
  return true;
}
static_assert(well_formed(), "an error text has a lone brace, or a row names no class");

// Where the error is thrown from the family type of its class.
enum class Family { value, type, overflow, runtime, named };

// The system's own class of a unit a writer refuses is a ValueError: the engines throw and
// catch it as one, and the binding raises the row's class (pavix/py/error_translation.hpp).
constexpr std::string_view kRefusedUnitClass = "pavix._output.output_failures.RefusedUnitError";

Family family_of(std::string_view raised_as) {
  if (raised_as == "ValueError" || raised_as == kRefusedUnitClass) return Family::value;
  if (raised_as == "TypeError") return Family::type;
  if (raised_as == "OverflowError") return Family::overflow;
  if (raised_as == "RuntimeError") return Family::runtime;
  return Family::named;
}

std::string joined(const std::vector<MessagePart>& parts) {
  std::string text;
  for (const MessagePart& part : parts) {
    text += part.quoted ? text::quoted_form(part.text) : part.text;
  }
  return text;
}

template <class Family>
[[noreturn]] void throw_as(ErrorCode code, std::vector<MessagePart> parts) {
  throw Family(code, std::move(parts));
}

}  // namespace

Error::Error(ErrorCode entry, std::vector<MessagePart> message_parts)
    : std::runtime_error(joined(message_parts)), code(entry), parts(std::move(message_parts)) {}

const ErrorEntry& error_entry(ErrorCode code) {
  return kEntries.at(static_cast<std::size_t>(code));
}

bool refuses_argument(ErrorCode code) {
  return std::find(kArgumentRows.begin(), kArgumentRows.end(), code) != kArgumentRows.end();
}

std::vector<MessagePart> error_message(ErrorCode code,
                                       std::initializer_list<ErrorArgument> arguments) {
  const std::string_view format = error_entry(code).format;
  std::vector<MessagePart> parts(1);
  const ErrorArgument* next = arguments.begin();
  auto take = [&]() -> std::string {
    // A missing argument shows as nothing rather than reading past the list.
    return next == arguments.end() ? std::string() : (next++)->text;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.substr(i, 2) == "{{" || format.substr(i, 2) == "}}") {
      parts.back().text += format[i];
      ++i;
    } else if (format.substr(i, 2) == "{}") {
      parts.back().text += take();
      ++i;
    } else if (format.substr(i, 4) == "{!r}") {
      parts.push_back({take(), true});
      parts.push_back({});
      i += 3;
    } else {
      parts.back().text += format[i];
    }
  }
  return parts;
}

std::string error_text(ErrorCode code, std::initializer_list<ErrorArgument> arguments) {
  return joined(error_message(code, arguments));
}

void throw_error_with(ErrorCode code, std::initializer_list<ErrorArgument> arguments) {
  std::vector<MessagePart> parts = error_message(code, arguments);
  const std::string_view raised_as = error_entry(code).raised_as;
  switch (family_of(raised_as)) {
    case Family::value:
      throw_as<ValueError>(code, std::move(parts));
    case Family::type:
      throw_as<TypeError>(code, std::move(parts));
    case Family::overflow:
      throw_as<OverflowError>(code, std::move(parts));
    case Family::runtime:
      throw_as<RuntimeError>(code, std::move(parts));
    case Family::named:
      break;
  }
  const std::size_t dot = raised_as.rfind('.');
  const std::string module(dot == std::string_view::npos ? "builtins" : raised_as.substr(0, dot));
  const std::string name(dot == std::string_view::npos ? raised_as : raised_as.substr(dot + 1));
  NamedError error(module, name, joined(parts));
  error.code = code;
  error.parts = std::move(parts);
  throw error;
}

}  // namespace pavix
