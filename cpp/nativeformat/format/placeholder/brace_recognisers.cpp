// Recognisers of the placeholders that begin with "{": brace fields, message-format
// arguments, Message Format 2 expressions, Fluent placeables and mustache tags.
#include <string_view>

#include "placeholder/recognisers.hpp"
#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {
namespace {

using S = PlaceholderSyntax;
using V = PlaceholderValueType;

constexpr ByteSet kFormatSeparators("!:,");
constexpr ByteSet kTypeSeparator(",");

// The closing brace of the field opened at `at`, as the bracket scan finds it.
std::optional<std::size_t> closing_brace(ScanContext& context, std::size_t at) {
  return context.brackets(at, at, '{', '}');
}

// Value type implied by a brace field's format text (after the key, lower-cased).
PlaceholderValueType format_value_type(std::string_view format) {
  const auto has_any = [format](std::string_view letters) {
    for (char c : format) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (letters.find(c) != std::string_view::npos) return true;
    }
    return false;
  };
  if (has_any("%fe")) return V::number;
  if (has_any("dxo")) return V::integer;
  if (has_any("s")) return V::string;
  return V::any;
}

}  // namespace

Recognised recognise_brace_field(ScanContext& context, std::size_t at, PlaceholderSyntax syntax) {
  const std::string_view text = context.text;
  const auto closed = closing_brace(context, at);
  if (!closed) return no_placeholder();
  const std::size_t close = *closed;

  const KeyScan key = scan_key(text, at + 1, close, kFormatSeparators);
  if (key.kind == KeyScan::Kind::invalid) return no_placeholder();
  // Automatic numbering exists only in some brace syntaxes.
  if (key.kind == KeyScan::Kind::empty && syntax != S::cxx_std_format &&
      syntax != S::python_brace && syntax != S::rust_format) {
    return no_placeholder();
  }
  std::optional<ByteRange> written_key;
  if (key.kind == KeyScan::Kind::key) written_key = key.key;
  const std::size_t key_end = key.delimiter_at;
  return placeholder({.end = close + 1,
                      .key = written_key,
                      .value_type = format_value_type(text.substr(key_end, close - key_end))});
}

Recognised recognise_message_argument(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  const auto closed = closing_brace(context, at);
  if (!closed) return no_placeholder();
  const std::size_t close = *closed;

  const KeyScan key = scan_key(text, at + 1, close, kTypeSeparator);
  if (key.kind != KeyScan::Kind::key) return no_placeholder();
  const std::size_t comma = key.delimiter_at;
  Recognition recognition{.end = close + 1, .key = key.key};
  if (comma != close) {
    const std::string_view type = text.substr(comma + 1, close - comma - 1);
    // Case-sensitive on purpose: only the lower-case keywords select a message variant.
    if (begins_after_space(type, "plural") || begins_after_space(type, "select")) {
      recognition.role = PlaceholderRole::selector;
    }
    recognition.value_type = type_word_value_type(type);
  }
  return placeholder(recognition);
}

Recognised recognise_message2_expression(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  if (at + 1 >= text.size()) return no_placeholder();
  const char sigil = text[at + 1];
  if (sigil != '#' && sigil != '$' && sigil != '/') return no_placeholder();
  const auto closed = closing_brace(context, at);
  if (!closed) return no_placeholder();
  const std::size_t close = *closed;

  const std::size_t name_end = identifier_end(text, at + 2, close);
  if (name_end == at + 2) return no_placeholder();
  return placeholder({.end = close + 1,
                      .key = ByteRange{at + 2, name_end},
                      .role = sigil == '$' ? PlaceholderRole::value : PlaceholderRole::markup,
                      .value_type = type_word_value_type(text.substr(name_end, close - name_end))});
}

Recognised recognise_fluent_placeable(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  const auto closed = closing_brace(context, at);
  if (!closed) return no_placeholder();
  const std::size_t close = *closed;

  std::size_t i = at + 1;
  while (i < close && (text[i] == '\t' || text[i] == '\n' || text[i] == '\f' || text[i] == '\r' ||
                       text[i] == ' ')) {
    ++i;
  }
  // Only variable references are runtime placeholders; message and term references are not.
  if (i >= close || text[i] != '$') return no_placeholder();
  const std::size_t name_end = identifier_end(text, i + 1, close);
  if (name_end == i + 1) return no_placeholder();
  const std::string_view rest = text.substr(name_end, close - name_end);
  const bool select = rest.find("->") != std::string_view::npos;
  return placeholder({.end = close + 1,
                      .key = ByteRange{i + 1, name_end},
                      .role = select ? PlaceholderRole::selector : PlaceholderRole::value});
}

Recognised recognise_mustache(ScanContext& context, std::size_t at) {
  const std::string_view text = context.text;
  const bool triple = at + 2 < text.size() && text[at + 2] == '{';
  const std::size_t content_start = at + (triple ? 3 : 2);
  const std::size_t delimiter = triple ? context.next_triple_close.find(text, content_start)
                                       : context.next_double_close.find(text, content_start);
  if (delimiter == std::string_view::npos) return no_placeholder();
  const std::size_t end = delimiter + (triple ? 3 : 2);
  if (end - at > context.options.max_placeholder_bytes) {
    throw placeholder_too_large(at, context.options.max_placeholder_bytes);
  }

  const auto skip_space = [&](std::size_t i) {
    while (i < delimiter) {
      const std::size_t length = text::unicode_white_space_length_at(text, i);
      if (length == 0) break;
      i += length;
    }
    return i;
  };
  std::size_t name_start = skip_space(content_start);
  if (name_start == delimiter) return no_placeholder();
  PlaceholderRole role = PlaceholderRole::value;
  switch (text[name_start]) {
    case '!':  // a comment
      return no_placeholder();
    case '#':
    case '/':
    case '^':
    case '>':
      role = PlaceholderRole::markup;
      name_start = skip_space(name_start + 1);
      break;
    case '&':
      name_start = skip_space(name_start + 1);
      break;
    default:
      break;
  }
  // The name runs to the end of the trimmed content and must pass the key test. Checking
  // the key characters first means trailing white space is only walked once the name has
  // passed, which keeps long runs of tags without names linear.
  const std::size_t name_end = key_chars_end(text, name_start, delimiter);
  if (name_end == name_start) return no_placeholder();
  if (skip_space(name_end) != delimiter) return no_placeholder();
  return placeholder({.end = end, .key = ByteRange{name_start, name_end}, .role = role});
}

}  // namespace pavix::placeholder
