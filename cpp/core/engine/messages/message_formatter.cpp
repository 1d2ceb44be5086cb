/*
 * Walks a message tree and appends the text of its nodes to one output string. Each node kind has
 * its own format_node overload, and a choice recurses into the option it picks. Along the walk
 * goes a pointer to the number "#" stands for, null outside plural and ordinal options. Argument
 * values and decimal settings are pulled from the host when a node needs them, and what one choice
 * loads is kept for later choices of the same message.
 */
#include "messages/message_formatter.hpp"

#include <memory>

#include "messages/limits.hpp"
#include "messages/plural_operands.hpp"
#include "messages/plural_selection.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::messages {
namespace {

class Formatter {
 public:
  Formatter(FormatHost& host, std::string_view locale) : host_(host), locale_(locale) {}

  // Appends to out in node order; pound must stay valid for the whole call, since nested nodes
  // read it.
  void format_nodes(const Message& message, const DecimalNumber* pound, std::u32string& out) {
    for (const MessageNode& node : message) {
      std::visit([&](const auto& value) { format_node(value, pound, out); }, node.value);
    }
  }

 private:
  void format_node(const TextNode& node, const DecimalNumber*, std::u32string& out) {
    out += node.value;
  }

  // Only the name reaches the host; the format type and style the parser stored play no part in
  // the output.
  void format_node(const ArgumentNode& node, const DecimalNumber*, std::u32string& out) {
    host_.append_plain_value(node.name, out);
  }

  void format_node(const PoundNode&, const DecimalNumber* pound, std::u32string& out) {
    if (pound) {
      append_ascii(format_decimal(*pound), out);
    } else {
      // With no enclosing plural number the sign stands for itself.
      out.push_back(U'#');
    }
  }

  void format_node(const InvalidNode& node, const DecimalNumber*, std::u32string&) {
    throw TypeError(node.message);
  }

  void format_node(const SelectNode& node, const DecimalNumber*, std::u32string& out) {
    if (node.kind == SelectorKind::Select) {
      const std::u32string key = host_.select_key(node.name);
      // The null pointer hides the number of an outer plural, so a "#" node inside a select option
      // prints as a plain "#".
      format_nodes(choose(node, key), nullptr, out);
      return;
    }
    const DecimalNumber number = choice_number(node.name);
    // Exact selectors are compared before the offset is taken off, categories and "#" after it.
    // With value 3 and offset 1, "=3" is tried first, then the category of 2, and "#" prints 2.
    std::u32string exact_key = U"=";
    append_ascii(format_decimal(number), exact_key);
    const DecimalNumber adjusted = subtract_offset(number, node.offset);
    const Message* chosen = find_option(node, exact_key);
    // Reached only without an exact match, so an exact match does not require an "other" option.
    if (!chosen) chosen = &choose(node, category_of(adjusted, node.kind));
    format_nodes(*chosen, &adjusted, out);
  }

  // Widens char by char, which is right only for ASCII, where one byte is one code point.
  static void append_ascii(const std::string& text, std::u32string& out) {
    out.append(text.begin(), text.end());
  }

  // The option of `key`, else "other", which must exist either way; of repeated selectors
  // the last one counts.
  const Message& choose(const SelectNode& node, std::u32string_view key) {
    // Looked up before the key, so a choice lacking "other" fails even when the key would match.
    const Message& other = other_option(node);
    const Message* found = find_option(node, key);
    return found ? *found : other;
  }

  static const Message* find_option(const SelectNode& node, std::u32string_view key) {
    // Scans from the back so that the last of several equal selectors wins.
    for (auto option = node.options.rbegin(); option != node.options.rend(); ++option)
      if (option->selector == key) return &option->message;
    return nullptr;
  }

  static const Message& other_option(const SelectNode& node) {
    const Message* other = find_option(node, U"other");
    if (!other) throw_error(ErrorCode::missing_key, "other");
    return *other;
  }

  DecimalNumber choice_number(const std::u32string& name) {
    std::optional<DecimalNumber> number = host_.choice_number(name);
    if (!number)
      throw_error(ErrorCode::plural_argument_not_numeric,
                  text::encode_utf8_keeping_surrogates(name));
    return *std::move(number);
  }

  DecimalNumber subtract_offset(const DecimalNumber& number, const DecimalNumber& offset) {
    // The context is fetched at the first subtraction and reused by the later choices of this
    // message.
    if (!context_) context_ = host_.decimal_context();
    if (auto difference = subtract(number, offset, *context_)) return *std::move(difference);
    // An empty result may only mean that rounding was needed but unknown: complete the context
    // once and retry. If that fails too, the host does the arithmetic.
    if (!context_->rounding_known) {
      host_.complete_decimal_context(*context_);
      context_->rounding_known = true;
      if (auto difference = subtract(number, offset, *context_)) return *std::move(difference);
    }
    return host_.subtract_fully(number, offset);
  }

  // The CLDR category of `number` in the locale, as the selector text it is compared with.
  std::u32string_view category_of(const DecimalNumber& number, SelectorKind kind) {
    const bool ordinal = kind == SelectorKind::SelectOrdinal;
    std::shared_ptr<const LocaleRules>& rules = ordinal ? ordinal_rules_ : cardinal_rules_;
    if (!rules)
      rules = locale_rules(locale_, ordinal ? PluralTable::ordinal : PluralTable::cardinal);
    // Whole numbers written without exponent, the usual counts, skip the text form.
    if (number.is_finite() && number.exponent == 0 &&
        number.coefficient.size() <= kMaxSmallDigits) {
      uint64_t whole = 0;
      // Digits are taken from the left: "12" gives 1, then 1 * 10 + 2 = 12. The length test above
      // bounds how far this 64-bit value can grow.
      for (char digit : number.coefficient) whole = whole * 10 + static_cast<uint64_t>(digit - '0');
      return category_text(select_category(*rules, PluralOperands::of_whole(whole)));
    }
    PluralOperands operands;
    switch (read_plural_number(to_scientific_string(number), operands)) {
      case NumberText::valid:
        return category_text(select_category(*rules, operands));
      case NumberText::infinity:
        throw_error(ErrorCode::infinity_to_integer);
      case NumberText::not_a_number:
      case NumberText::invalid:
        break;
    }
    // Both NaN and text that does not read as a number end here.
    throw_error(ErrorCode::nan_to_integer);
  }

  // These texts must equal the selectors as written in patterns, because find_option compares them
  // literally.
  static std::u32string_view category_text(Category category) {
    switch (category) {
      case Category::zero:
        return U"zero";
      case Category::one:
        return U"one";
      case Category::two:
        return U"two";
      case Category::few:
        return U"few";
      case Category::many:
        return U"many";
      case Category::other:
        break;
    }
    return U"other";
  }

  FormatHost& host_;
  // A view, like the host reference: both must outlive the formatter.
  std::string_view locale_;
  std::optional<DecimalContext> context_;
  // Each table stays null until a choice of its kind needs a category.
  std::shared_ptr<const LocaleRules> cardinal_rules_, ordinal_rules_;
};

}  // namespace

std::u32string format_message(const Message& message, FormatHost& host, std::string_view locale) {
  std::u32string out;
  // A new formatter for each call keeps one message's context and rules out of the next; if
  // formatting throws, the partial text is dropped with out.
  Formatter(host, locale).format_nodes(message, nullptr, out);
  return out;
}

}  // namespace pavix::messages
