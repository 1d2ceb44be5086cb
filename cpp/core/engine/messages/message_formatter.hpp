// Turns a message tree and argument values into text. Argument values and the decimal
// context belong to the caller's environment and come through FormatHost; plural categories
// come from the CLDR rules of the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "messages/decimal_number.hpp"
#include "messages/message_tree.hpp"

namespace pavix::messages {

class FormatHost {
 public:
  virtual ~FormatHost() = default;

  // Appends the text of a plain argument's value to `out`: a decimal number through
  // format_decimal, anything else as the host prints it. Throws MessageError for a missing
  // argument, TypeError for a value of no supported kind.
  virtual void append_plain_value(const std::u32string& name, std::u32string& out) = 0;

  // The text a select choice compares with its selectors.
  virtual std::u32string select_key(const std::u32string& name) = 0;

  // The number of a plural choice's value, nothing for a value that is no number.
  virtual std::optional<DecimalNumber> choice_number(const std::u32string& name) = 0;

  // The caller's decimal context without its rounding mode and traps (rounding_known
  // false), asked for once per message at most.
  virtual DecimalContext decimal_context() = 0;

  // Adds the rounding mode and the traps to `context`, asked for only when a subtraction
  // rounds or cancels to zero.
  virtual void complete_decimal_context(DecimalContext& context) = 0;

  // a - b by the caller's decimal arithmetic, for the cases `subtract` leaves to it.
  virtual DecimalNumber subtract_fully(const DecimalNumber& a, const DecimalNumber& b) = 0;
};

// The text of `message`; plural and ordinal choices take the categories of `locale` (UTF-8).
// Throws MessageError, the errors of FormatHost and of decimal printing, NamedError KeyError
// for a choice without "other", and TypeError when it reaches an InvalidNode.
std::u32string format_message(const Message& message, FormatHost& host, std::string_view locale);

}  // namespace pavix::messages
