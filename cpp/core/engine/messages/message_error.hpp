// The failure of message syntax and formatting, raised as the package's MessageFormatError.
// A caller's text in the message (a name, a token) is its quoted part, which the error
// translation shows in the interpreter's quoted form.
#pragma once

#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::messages {

inline constexpr const char* kMessageErrorModule = "pavix.messages.message_format";

struct MessageError : NamedError {
  explicit MessageError(const std::string& text)
      : NamedError(kMessageErrorModule, "MessageFormatError", text) {}
  MessageError(std::string before, std::u32string_view quoted, std::string after)
      : NamedError(kMessageErrorModule, "MessageFormatError",
                   QuotedMessage{std::move(before), text::encode_utf8_keeping_surrogates(quoted),
                                 std::move(after)}) {}
};

}  // namespace pavix::messages
