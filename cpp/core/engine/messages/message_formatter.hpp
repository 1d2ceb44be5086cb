// Turns a message tree and argument values into text. Argument values, plural categories
// and the decimal context belong to the caller's environment and come through FormatHost.
#pragma once

#include <optional>
#include <string>

#include "messages/decimal_number.hpp"
#include "messages/message_tree.hpp"

namespace pavix::messages {

class FormatHost {
 public:
  virtual ~FormatHost() = default;

  // A plain argument's value: its final text, or (is_decimal) a decimal number's text that
  // the formatter prints itself. Throws MessageError for a missing argument.
  struct PlainValue {
    bool is_decimal = false;
    std::u32string text;
  };
  virtual PlainValue plain_value(const std::u32string& name) = 0;

  // The text a select choice compares with its selectors.
  virtual std::u32string select_key(const std::u32string& name) = 0;

  // The text of a plural choice's number, nothing for a value that cannot be a number.
  virtual std::optional<std::u32string> numeric_text(const std::u32string& name) = 0;

  // The plural category ("one", "other" ...) of `number` (scientific text) in the locale.
  virtual std::u32string plural_category(const std::string& number, bool ordinal) = 0;

  // The caller's decimal context, asked for once per message at most.
  virtual DecimalContext decimal_context() = 0;

  // a - b by the caller's decimal arithmetic, for the cases `subtract` leaves to it.
  virtual std::u32string subtract_fully(const std::string& a, const std::string& b) = 0;
};

std::u32string format_message(const Message& message, FormatHost& host);

}  // namespace pavix::messages
