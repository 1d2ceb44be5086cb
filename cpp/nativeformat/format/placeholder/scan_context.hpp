// What one detection call shares between its recognisers: the text, the options and the
// remembered answers of searches that would otherwise repeat. Recognisers stay pure
// functions of text and options; the context only saves them work.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "placeholder/bracket_oracle.hpp"
#include "placeholder/date_directives.hpp"
#include "placeholder/forward_search.hpp"
#include "placeholder/options.hpp"
#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {

class ScanContext {
 public:
  // With `read_dates`, the directives of a date format are placeholders each (recognised by
  // the printf recogniser, see date_format).
  ScanContext(std::string_view text, const PlaceholderOptions& options, bool read_dates = false)
      : text(text), options(options), read_dates_(read_dates) {}

  // The bracket scan of text_routines: the offset of the closing bracket, or nothing when
  // the text ends first; throws the scan's limit errors. Several syntaxes tried at one brace
  // share its answer.
  std::optional<std::size_t> brackets(std::size_t open_at, std::size_t reported_at, char open,
                                      char close);

  // Whether the text is a date format (date_directives.hpp) whose directives are read as
  // placeholders each, decided at the first question.
  bool date_format() {
    if (!date_format_) date_format_ = read_dates_ && is_date_format(text);
    return *date_format_;
  }

  const std::string_view text;
  const PlaceholderOptions& options;

  // Closers of the printf named forms: %(name) %{name} %<name> %[index].
  NextByteSearch next_paren{')'};
  NextByteSearch next_brace{'}'};
  NextByteSearch next_angle{'>'};
  NextByteSearch next_square{']'};
  // Mustache closing delimiters.
  NextTextSearch next_double_close{"}}"};
  NextTextSearch next_triple_close{"}}}"};

 private:
  std::optional<BracketOracle> braces_;
  std::optional<BracketOracle> parentheses_;
  bool read_dates_;
  std::optional<bool> date_format_;
};

}  // namespace pavix::placeholder
