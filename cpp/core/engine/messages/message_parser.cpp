/*
 * Parses a pattern by recursive descent over a single position that only moves forward.
 * parse_message collects text and hands each "{" to parse_argument, which reads the name and type
 * and passes choices on to parse_select; that in turn calls parse_message for each option's body.
 * Depth grows by one with each argument entered and is checked when a message body starts. Errors
 * are thrown at once, so a parser that has thrown is left in the middle of its pattern.
 */
#include "messages/message_parser.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::messages {
namespace {

std::u32string trim(std::u32string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text::is_interpreter_space(text[begin])) ++begin;
  while (end > begin && text::is_interpreter_space(text[end - 1])) --end;
  return std::u32string(text.substr(begin, end - begin));
}

// Matches the exact lower-case words; any other type gives nothing and is parsed as an ordinary
// argument with a free-form style.
std::optional<SelectorKind> selector_kind(std::u32string_view type) {
  if (type == U"select") return SelectorKind::Select;
  if (type == U"plural") return SelectorKind::Plural;
  if (type == U"selectordinal") return SelectorKind::SelectOrdinal;
  return std::nullopt;
}

std::string kind_value(SelectorKind kind) {
  switch (kind) {
    case SelectorKind::Select:
      return "select";
    case SelectorKind::Plural:
      return "plural";
    case SelectorKind::SelectOrdinal:
      return "selectordinal";
  }
  return {};
}

// Copies the pending text into one text node of exactly its size (the buffer, grown
// character by character, may be twice as large) and keeps the buffer for the next text.
void flush_text(Message& nodes, std::u32string& text) {
  // Keeps empty text nodes out of the tree, for instance between two adjacent arguments.
  if (text.empty()) return;
  nodes.push_back(MessageNode{TextNode{std::u32string(text)}});
  text.clear();
}

}  // namespace

void check_pattern_length(size_t length, int64_t maximum_length) {
  // The sign is tested first because the cast would turn -1 into a huge limit; a negative maximum
  // refuses even an empty pattern.
  if (maximum_length < 0 || length > static_cast<uint64_t>(maximum_length))
    throw_error(ErrorCode::message_pattern_too_long, maximum_length);
}

MessageParser::MessageParser(std::u32string pattern, int64_t maximum_nesting,
                             int64_t maximum_length)
    : pattern_(std::move(pattern)), maximum_nesting_(maximum_nesting) {
  // Measures the member, since the parameter has already been moved from.
  check_pattern_length(pattern_.size(), maximum_length);
  if (maximum_nesting < 1) throw_error(ErrorCode::value_below_minimum, "maximum_nesting", 1);
}

Message MessageParser::parse() {
  return parse_message(0, false, std::nullopt);
}

// Gives nothing at the end of the pattern, so callers can compare the result with a character
// without a bounds check.
std::optional<char32_t> MessageParser::peek() const {
  if (position_ >= pattern_.size()) return std::nullopt;
  return pattern_[position_];
}

void MessageParser::skip_space() {
  while (position_ < pattern_.size() && text::is_interpreter_space(pattern_[position_]))
    ++position_;
}

// Stops before a white-space character, the delimiter or the end of the pattern, and fails when
// that leaves an empty token.
std::u32string MessageParser::read_until_space_or(char32_t delimiter) {
  const size_t start = position_;
  while (position_ < pattern_.size() && !text::is_interpreter_space(pattern_[position_]) &&
         pattern_[position_] != delimiter)
    ++position_;
  if (position_ == start) throw_error(ErrorCode::message_token_expected, position_);
  return pattern_.substr(start, position_ - start);
}

// Leaves the delimiter unread and may return empty text; unlike read_until_space_or, it fails on
// reaching the end of the pattern.
std::u32string MessageParser::read_until(std::u32string_view delimiters) {
  const size_t start = position_;
  while (position_ < pattern_.size() && delimiters.find(pattern_[position_]) == delimiters.npos)
    ++position_;
  if (position_ >= pattern_.size()) throw_error(ErrorCode::message_argument_unterminated);
  return pattern_.substr(start, position_ - start);
}

void MessageParser::expect(char32_t value) {
  // At the end of the pattern peek is empty and unequal to any character, so this fails there too.
  if (peek() != value)
    throw_error(ErrorCode::message_character_expected,
                text::encode_utf8_keeping_surrogates(std::u32string(1, value)), position_);
  ++position_;
}

// Reads up to the "}" that closes the argument and consumes it. From "a{b}c}" the inner pair takes
// depth to 1 and back to 0, so the last brace ends the scan and "a{b}c" is returned. Apostrophes
// do not quote braces here.
std::u32string MessageParser::read_balanced_style() {
  const size_t start = position_;
  size_t depth = 0;
  while (position_ < pattern_.size()) {
    const char32_t c = pattern_[position_];
    if (c == U'{') {
      ++depth;
    } else if (c == U'}') {
      if (depth == 0) {
        ++position_;
        // The position is already past the closing brace, hence the 1 taken off the length.
        return pattern_.substr(start, position_ - 1 - start);
      }
      --depth;
    }
    ++position_;
  }
  throw_error(ErrorCode::message_argument_style_unterminated);
}

// Must be called with the position on an apostrophe; returns the literal text it stands for. "''"
// gives one apostrophe, "'{a}'" gives "{a}", and the one in "it's" stays as it is.
std::u32string MessageParser::parse_apostrophe(bool in_plural) {
  ++position_;
  const auto next = peek();
  if (next == U'\'') {
    ++position_;
    return U"'";
  }
  // "#" needs quoting only where it would otherwise become a PoundNode. The character is only
  // peeked at, so the loop below still reads it into the literal.
  const bool special = next == U'{' || next == U'}' || (in_plural && next == U'#');
  if (!special) return U"'";
  std::u32string literal;
  while (position_ < pattern_.size()) {
    const char32_t c = pattern_[position_++];
    if (c != U'\'') {
      literal.push_back(c);
    } else if (peek() == U'\'') {
      literal.push_back(U'\'');
      ++position_;
    } else {
      return literal;
    }
  }
  return literal;  // an unclosed quote runs to the end of the pattern
}

// Parses up to the terminator, which is left for the caller to consume, or to the end of the
// pattern when there is none. in_plural describes the directly enclosing choice only, so "#" in a
// select nested in a plural is plain text.
Message MessageParser::parse_message(int64_t depth, bool in_plural,
                                     std::optional<char32_t> terminator) {
  // The top level has depth 0 and the options of an outermost choice depth 1, so a maximum of 1
  // allows choices but none inside their options. Plain arguments never get here and do not count.
  if (depth > maximum_nesting_) throw_error(ErrorCode::message_nesting_exceeds, maximum_nesting_);
  // A fixed bound on the recursion that holds however large a maximum the caller passed.
  if (depth > kMaxMessageRecursion) throw_error(ErrorCode::message_recursion_too_deep);
  Message nodes;
  std::u32string text;
  while (position_ < pattern_.size()) {
    const char32_t c = pattern_[position_];
    if (terminator && c == *terminator) break;
    if (c == U'{') {
      flush_text(nodes, text);
      nodes.push_back(parse_argument(depth + 1));
    } else if (c == U'}' && !terminator) {
      // Inside an option "}" is the terminator and has ended the loop, so only a top-level brace
      // can be unmatched.
      throw_error(ErrorCode::message_closing_brace_unmatched, position_);
    } else if (c == U'#' && in_plural) {
      flush_text(nodes, text);
      nodes.push_back(MessageNode{PoundNode{}});
      ++position_;
    } else if (c == U'\'') {
      text += parse_apostrophe(in_plural);
    } else {
      text.push_back(c);
      ++position_;
    }
  }
  flush_text(nodes, text);
  nodes.shrink_to_fit();  // messages are kept (memoised), so no spare capacity stays with them
  return nodes;
}

// Accepts a name alone, a name with a type, or both followed by a style or options; each path
// consumes the closing brace.
MessageNode MessageParser::parse_argument(int64_t depth) {
  expect(U'{');
  std::u32string name = trim(read_until(U",}"));
  if (name.empty()) throw_error(ErrorCode::message_argument_name_empty, position_);
  if (peek() == U'}') {
    ++position_;
    return MessageNode{ArgumentNode{std::move(name), std::nullopt, std::nullopt}};
  }
  expect(U',');
  std::u32string type = trim(read_until(U",}"));
  // A choice type without options, as in "{n, plural}", also ends here and becomes an ordinary
  // argument.
  if (peek() == U'}') {
    ++position_;
    return MessageNode{ArgumentNode{std::move(name), std::move(type), std::nullopt}};
  }
  expect(U',');
  if (const auto kind = selector_kind(type))
    return MessageNode{parse_select(std::move(name), *kind, depth)};
  std::u32string style = trim(read_balanced_style());
  return MessageNode{ArgumentNode{std::move(name), std::move(type), std::move(style)}};
}

// Starts after the comma behind the type and consumes the brace closing the whole choice. In
// "offset:1 =1{me} other{# more}}" it reads offset 1, then the options "=1" and "other", then the
// final "}".
SelectNode MessageParser::parse_select(std::u32string name, SelectorKind kind, int64_t depth) {
  SelectNode node;
  node.kind = kind;
  skip_space();
  static constexpr std::u32string_view kOffset = U"offset:";
  // A select has no offset, so there "offset:" is read as the start of a selector.
  if (kind != SelectorKind::Select &&
      std::u32string_view(pattern_).substr(position_, kOffset.size()) == kOffset) {
    position_ += kOffset.size();
    skip_space();
    // The token also ends at "{", so a missing space cannot pull an option's body into the number.
    const std::u32string token = read_until_space_or(U'{');
    const auto offset = parse_decimal(token);
    if (!offset)
      throw_error(ErrorCode::message_plural_offset_invalid,
                  text::encode_utf8_keeping_surrogates(token));
    node.offset = *offset;
  }
  const bool in_plural = kind != SelectorKind::Select;
  while (true) {
    skip_space();
    if (peek() == U'}') {
      ++position_;
      // Checked only at the closing brace, as "other" may stand anywhere among the options.
      const bool has_other =
          std::any_of(node.options.begin(), node.options.end(),
                      [](const MessageOption& option) { return option.selector == U"other"; });
      if (!has_other)
        throw_error(ErrorCode::message_other_option_missing, kind_value(kind),
                    text::encode_utf8_keeping_surrogates(name));
      // Moved only now because the error above still needs the name.
      node.name = std::move(name);
      return node;
    }
    // At the end of the pattern this finds no token and throws, which ends the loop for an
    // unclosed choice.
    std::u32string selector = read_until_space_or(U'{');
    skip_space();
    expect(U'{');
    Message message = parse_message(depth, in_plural, U'}');
    // Also catches an option body that ran to the end of the pattern, for example through an
    // unclosed quote.
    expect(U'}');
    // Selectors are stored as written and in order, repeated ones included.
    node.options.push_back(MessageOption{std::move(selector), std::move(message)});
  }
}

}  // namespace pavix::messages
