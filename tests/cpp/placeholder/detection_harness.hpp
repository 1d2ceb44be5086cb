// Runs detection for table-driven tests and writes each occurrence as one line:
// start[original] key role value-type, e.g. "0[%5.2f] @0 value float".
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "placeholder/detect.hpp"
#include "placeholder/error.hpp"

namespace pavix::placeholder::testing {

inline std::string describe(const PlaceholderOccurrence& occurrence) {
  return std::to_string(occurrence.start_byte) + "[" + occurrence.original_text + "] " +
         occurrence.key + " " + std::string(role_name(occurrence.role)) + " " +
         std::string(value_type_name(occurrence.value_type));
}

inline PlaceholderOptions options_for(std::initializer_list<PlaceholderSyntax> syntaxes) {
  PlaceholderOptions options;
  options.syntaxes = syntaxes;
  options.auto_detect = options.syntaxes.empty();
  return options;
}

// The message of the PlaceholderError that `call` throws, or "" when it throws none.
template <class Call>
std::string error_of(Call&& call) {
  try {
    call();
  } catch (const PlaceholderError& error) {
    return error.what();
  }
  return "";
}

// The described occurrences, or the error message as the only line. With `with_syntax`,
// each line begins with the syntax that matched.
inline std::vector<std::string> detect_lines(std::string_view text,
                                             const PlaceholderOptions& options,
                                             bool with_syntax = false,
                                             DateDirectives dates = DateDirectives::as_printf) {
  std::vector<PlaceholderOccurrence> found;
  const std::string error =
      error_of([&] { found = detect_placeholders_in_text(text, options, dates); });
  if (!error.empty()) return {"error: " + error};
  std::vector<std::string> lines;
  for (const auto& occurrence : found) {
    lines.push_back(with_syntax
                        ? std::string(syntax_name(occurrence.syntax)) + " " + describe(occurrence)
                        : describe(occurrence));
  }
  return lines;
}

// One row of a recogniser table: a text detected with one enabled syntax (or automatically
// when `automatic` is set), its date directives read as `dates` says, and the lines expected.
struct DetectionCase {
  PlaceholderSyntax syntax;
  std::string text;
  std::vector<std::string> expected;
  bool automatic = false;
  DateDirectives dates = DateDirectives::as_printf;
};

inline void PrintTo(const DetectionCase& row, std::ostream* out) {
  *out << (row.automatic ? std::string_view("automatic") : syntax_name(row.syntax)) << " \""
       << row.text << "\"";
}

inline std::vector<std::string> run(const DetectionCase& row) {
  return detect_lines(row.text, row.automatic ? options_for({}) : options_for({row.syntax}), false,
                      row.dates);
}

// The one fixture of the recogniser tables: each family's file instantiates it under the
// family's name (INSTANTIATE_TEST_SUITE_P(BraceField, Recogniser, ...)).
class Recogniser : public ::testing::TestWithParam<DetectionCase> {};

}  // namespace pavix::placeholder::testing
