// The failure of message syntax and formatting. A caller's text in the message (a name, a
// token) is kept apart so the binding can show it in the interpreter's quoted form.
#pragma once

#include <optional>
#include <string>

#include "pavix/common/errors.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::messages {

struct MessageError : Error {
  explicit MessageError(std::string text) : Error(text), prefix(std::move(text)) {}
  MessageError(std::string before, std::u32string quoted_text, std::string after)
      : Error(before + "'" + text::encode_utf8(quoted_text) + "'" + after),
        prefix(std::move(before)),
        quoted(std::move(quoted_text)),
        suffix(std::move(after)) {}

  std::string prefix;
  std::optional<std::u32string> quoted;
  std::string suffix;
};

}  // namespace pavix::messages
