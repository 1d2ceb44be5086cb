#include "messages/message_formatter.hpp"

#include "messages/message_error.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::messages {
namespace {

class Formatter {
 public:
  explicit Formatter(FormatHost& host) : host_(host) {}

  void format_nodes(const Message& message, const DecimalNumber* pound, std::u32string& out) {
    for (const MessageNode& node : message) {
      std::visit([&](const auto& value) { format_node(value, pound, out); }, node.value);
    }
  }

 private:
  void format_node(const TextNode& node, const DecimalNumber*, std::u32string& out) {
    out += node.value;
  }

  void format_node(const ArgumentNode& node, const DecimalNumber*, std::u32string& out) {
    FormatHost::PlainValue value = host_.plain_value(node.name);
    if (!value.is_decimal) {
      out += value.text;
      return;
    }
    const auto number = parse_decimal(value.text);
    if (!number) throw RuntimeError("decimal argument without a decimal text");
    out += text::widen_ascii(format_decimal(*number));
  }

  void format_node(const PoundNode&, const DecimalNumber* pound, std::u32string& out) {
    if (pound) {
      out += text::widen_ascii(format_decimal(*pound));
    } else {
      out.push_back(U'#');
    }
  }

  void format_node(const InvalidNode& node, const DecimalNumber*, std::u32string&) {
    throw TypeError(node.message);
  }

  void format_node(const SelectNode& node, const DecimalNumber*, std::u32string& out) {
    if (node.kind == SelectorKind::Select) {
      const std::u32string key = host_.select_key(node.name);
      format_nodes(choose(node, key), nullptr, out);
      return;
    }
    const DecimalNumber number = choice_number(node.name);
    const std::u32string exact_key = U"=" + text::widen_ascii(format_decimal(number));
    const DecimalNumber adjusted = subtract_offset(number, node.offset);
    const Message* chosen = find_option(node, exact_key);
    if (!chosen) {
      const std::u32string category = host_.plural_category(
          to_scientific_string(adjusted), node.kind == SelectorKind::SelectOrdinal);
      chosen = &choose(node, category);
    }
    format_nodes(*chosen, &adjusted, out);
  }

  // The option of `key`, else "other", which must exist either way; of repeated selectors
  // the last one counts.
  const Message& choose(const SelectNode& node, const std::u32string& key) {
    const Message& other = other_option(node);
    const Message* found = find_option(node, key);
    return found ? *found : other;
  }

  static const Message* find_option(const SelectNode& node, const std::u32string& key) {
    for (auto option = node.options.rbegin(); option != node.options.rend(); ++option)
      if (option->selector == key) return &option->message;
    return nullptr;
  }

  static const Message& other_option(const SelectNode& node) {
    const Message* other = find_option(node, U"other");
    if (!other) throw NamedError("builtins", "KeyError", "other");
    return *other;
  }

  DecimalNumber choice_number(const std::u32string& name) {
    const auto text = host_.numeric_text(name);
    std::optional<DecimalNumber> number;
    if (text) number = parse_decimal(*text);
    if (!number) throw MessageError("Plural argument ", name, " must be numeric");
    return *number;
  }

  DecimalNumber subtract_offset(const DecimalNumber& number, const DecimalNumber& offset) {
    if (!context_) context_ = host_.decimal_context();
    if (auto difference = subtract(number, offset, *context_)) return *difference;
    const std::u32string text =
        host_.subtract_fully(to_scientific_string(number), to_scientific_string(offset));
    auto difference = parse_decimal(text);
    if (!difference) throw RuntimeError("decimal subtraction gave no decimal text");
    return *difference;
  }

  FormatHost& host_;
  std::optional<DecimalContext> context_;
};

}  // namespace

std::u32string format_message(const Message& message, FormatHost& host) {
  std::u32string out;
  Formatter(host).format_nodes(message, nullptr, out);
  return out;
}

}  // namespace pavix::messages
