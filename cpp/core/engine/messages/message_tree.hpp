// The parsed form of a message pattern: literal text, arguments, "#" and choices.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "messages/decimal_number.hpp"

namespace pavix::messages {

enum class SelectorKind { Select, Plural, SelectOrdinal };

struct MessageNode;
using Message = std::vector<MessageNode>;

struct TextNode {
  std::u32string value;
};

struct ArgumentNode {
  std::u32string name;
  std::optional<std::u32string> format_type;
  std::optional<std::u32string> style;
};

struct PoundNode {};

struct MessageOption {
  std::u32string selector;
  Message message;
};

struct SelectNode {
  std::u32string name;
  SelectorKind kind = SelectorKind::Select;
  DecimalNumber offset;
  std::vector<MessageOption> options;
};

// Something a caller put into a message that is no node; formatting it is a type error,
// raised only when formatting reaches it.
struct InvalidNode {
  std::string message;
};

struct MessageNode {
  std::variant<TextNode, ArgumentNode, PoundNode, SelectNode, InvalidNode> value;
};

}  // namespace pavix::messages
