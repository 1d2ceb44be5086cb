/*
 * Decides whether a byte stream is the document dump in one forward pass, without building a tree.
 * CodePoints decodes bytes, Tokens groups the code points, and the probe functions consume the
 * tokens, so a value must be read whole before the next member can be. The answer is yes for a
 * root object with a string "source_locale" and an object "data" that is empty or whose first
 * member is an object with a string "source". Malformed input, read errors and too deep nesting
 * throw ProbeFailure, which ends as no.
 */
#include "format_detection/json_probe.hpp"

#include <optional>
#include <string>
#include <vector>

#include "format_detection/limits.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/interpreter_space.hpp"
#include "pavix/text/json_escape.hpp"

namespace pavix::format_detection {
namespace {

// Any reason the probe stops with "no".
struct ProbeFailure {};

// Code points of a UTF-8 byte source, strictly decoded (as the interpreter's "utf-8-sig"
// text stream does); stepping back one code point is always possible.
class CodePoints {
 public:
  explicit CodePoints(io::ByteSource& source) : source_(source) {}

  // Gives nullopt only between code points; input that stops inside a sequence throws. E2 82 AC
  // starts as 0x2, becomes 0x82 and then 0x20AC.
  std::optional<char32_t> next() {
    if (pending_) {
      pending_ = false;
      return last_;
    }
    const int lead = byte();
    if (lead < 0) return std::nullopt;
    char32_t value;
    int extra;
    if (lead < 0x80) {
      value = static_cast<char32_t>(lead);
      extra = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      value = lead & 0x1F;
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      value = lead & 0x0F;
      extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      value = lead & 0x07;
      extra = 3;
    } else {
      // C0 and C1 could only spell values below 0x80 the long way, and F5 upwards would pass
      // 0x10FFFF; stray continuation bytes end here too.
      throw ProbeFailure{};
    }
    for (int i = 0; i < extra; ++i) {
      const int continuation = byte();
      if (continuation < 0 || (continuation & 0xC0) != 0x80) throw ProbeFailure{};
      value = (value << 6) | static_cast<char32_t>(continuation & 0x3F);
    }
    // Two-byte forms need no check, since lead C2 already gives at least 0x80. E0 80 80 gives 0
    // and is overlong; ED A0 80 gives the surrogate 0xD800.
    const bool overlong = (extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) throw ProbeFailure{};
    // A byte-order mark is dropped only as the very first code point; a second one comes out as an
    // ordinary character.
    if (first_ && value == 0xFEFF) {
      first_ = false;
      return next();
    }
    first_ = false;
    last_ = value;
    return value;
  }

  void unread() { pending_ = true; }

 private:
  // The next byte as 0 to 255, or -1 at the end. The unsigned cast keeps bytes from 0x80 up from
  // turning negative and passing for the end.
  int byte() {
    if (offset_ == filled_) {
      try {
        filled_ = source_.read(buffer_, sizeof buffer_);
      } catch (const OSError&) {
        throw ProbeFailure{};
      }
      offset_ = 0;
      if (filled_ == 0) return -1;
    }
    return static_cast<unsigned char>(buffer_[offset_++]);
  }

  io::ByteSource& source_;
  char buffer_[kJsonProbeChunkChars];
  std::size_t offset_ = 0;
  std::size_t filled_ = 0;
  char32_t last_ = 0;
  bool pending_ = false;
  bool first_ = true;
};

enum class Kind {
  kOpenObject,
  kCloseObject,
  kOpenArray,
  kCloseArray,
  kColon,
  kComma,
  kString,
  kPrimitive
};

struct Token {
  Kind kind;
  // kString: the decoded text, or none for a string too long to capture.
  std::optional<std::u32string> text;
};

bool is_structural(char32_t c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',';
}

// Decodes a captured string literal (both quotes included) by the rules of RFC 8259; a pair of
// surrogate escapes combines, a lone one stays its own code point.
std::u32string decode_literal(const std::u32string& raw) {
  if (raw.size() < 2) return {};
  // The content up to the closing quote.
  const std::u32string_view content(raw.data(), raw.size() - 1);
  std::u32string out;
  // Starts at 1 to pass the opening quote; the closing one is outside `content`, so the escape
  // decoder cannot take it for part of an escape.
  for (std::size_t i = 1; i < content.size();) {
    const char32_t c = content[i];
    if (c < 0x20) throw ProbeFailure{};
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    const text::JsonEscape escape =
        text::decode_json_escape(content, i + 1, text::Surrogates::may_stand_alone);
    if (escape.fault != text::JsonEscapeFault::none) throw ProbeFailure{};
    out.push_back(escape.value);
    i = escape.next;
  }
  return out;
}

class Tokens {
 public:
  explicit Tokens(io::ByteSource& source) : input_(source) {}

  Token next() {
    std::optional<char32_t> c;
    do {
      c = input_.next();
    } while (c && text::is_interpreter_space(*c));
    // Tokens are asked for only while the root value is unfinished, so running out of input is a
    // failure.
    if (!c) throw ProbeFailure{};
    switch (*c) {
      case '{':
        return {Kind::kOpenObject, {}};
      case '}':
        return {Kind::kCloseObject, {}};
      case '[':
        return {Kind::kOpenArray, {}};
      case ']':
        return {Kind::kCloseArray, {}};
      case ':':
        return {Kind::kColon, {}};
      case ',':
        return {Kind::kComma, {}};
      case '"':
        return {Kind::kString, read_string()};
      default:
        break;
    }
    // N and I start NaN and Infinity, which the document dump writes for non-finite numbers.
    if (*c == '-' || (*c >= '0' && *c <= '9') || *c == 't' || *c == 'f' || *c == 'n' || *c == 'N' ||
        *c == 'I') {
      read_primitive();
      return {Kind::kPrimitive, {}};
    }
    throw ProbeFailure{};
  }

  void expect(Kind kind) {
    if (next().kind != kind) throw ProbeFailure{};
  }

 private:
  // The opening quote is already consumed, hence the seeded one. A string past the capture limit
  // is still read to its closing quote to keep the tokens in step, but its escapes are not decoded
  // or checked.
  std::optional<std::u32string> read_string() {
    std::u32string captured(1, U'"');
    bool capturing = true;
    const auto capture = [&](char32_t c) {
      if (!capturing) return;
      // The limit counts both quotes and escapes as spelled: a literal of exactly
      // kJsonProbeCaptureChars code points is kept, one more drops it.
      if (captured.size() >= kJsonProbeCaptureChars) {
        captured.clear();
        capturing = false;
        return;
      }
      captured.push_back(c);
    };
    for (;;) {
      const auto c = input_.next();
      if (!c) throw ProbeFailure{};
      capture(*c);
      if (*c == '"') break;
      if (*c == '\\') {
        const auto escaped = input_.next();
        if (!escaped) throw ProbeFailure{};
        capture(*escaped);
        if (*escaped == 'u') {
          for (int k = 0; k < 4; ++k) {
            const auto digit = input_.next();
            if (!digit) throw ProbeFailure{};
            capture(*digit);
          }
        }
      }
    }
    if (!capturing) return std::nullopt;
    return decode_literal(captured);
  }

  // Looks for the end only, not the spelling, so "tru" passes. A structural character is put back
  // because it is the next token: in 12} the brace must still close the object.
  void read_primitive() {
    for (;;) {
      const auto c = input_.next();
      if (!c || text::is_interpreter_space(*c)) return;
      if (is_structural(*c)) {
        input_.unread();
        return;
      }
    }
  }

  CodePoints input_;
};

bool is_string(const Token& token) {
  return token.kind == Kind::kString;
}

bool key_is(const Token& token, std::u32string_view key) {
  return token.text.has_value() && *token.text == key;
}

// `first` is already read, so a scalar needs no more input. `depth` is the level of the value
// itself: 1 for a root member, 2 for a unit, 3 for a unit's field, and one more per nesting, which
// bounds the recursion.
void skip_value(Tokens& tokens, const Token& first, int depth) {
  if (depth > kJsonProbeMaxDepth) throw ProbeFailure{};
  if (first.kind == Kind::kString || first.kind == Kind::kPrimitive) return;
  if (first.kind == Kind::kOpenObject) {
    Token token = tokens.next();
    if (token.kind == Kind::kCloseObject) return;
    for (;;) {
      if (!is_string(token)) throw ProbeFailure{};
      tokens.expect(Kind::kColon);
      skip_value(tokens, tokens.next(), depth + 1);
      token = tokens.next();
      if (token.kind == Kind::kCloseObject) return;
      if (token.kind != Kind::kComma) throw ProbeFailure{};
      token = tokens.next();
    }
  }
  if (first.kind == Kind::kOpenArray) {
    Token token = tokens.next();
    if (token.kind == Kind::kCloseArray) return;
    for (;;) {
      skip_value(tokens, token, depth + 1);
      token = tokens.next();
      if (token.kind == Kind::kCloseArray) return;
      if (token.kind != Kind::kComma) throw ProbeFailure{};
      token = tokens.next();
    }
  }
  // A colon, comma or closing bracket stands where a value must begin, as after the comma in [1,].
  throw ProbeFailure{};
}

// The first unit of "data": with `consume_all`, the last "source" field decides after the unit
// is read to its end; without it, the first string "source" answers yes at once.
bool probe_unit(Tokens& tokens, const Token& first, bool consume_all) {
  if (first.kind != Kind::kOpenObject) {
    skip_value(tokens, first, 2);
    return false;
  }
  Token token = tokens.next();
  if (token.kind == Kind::kCloseObject) return false;
  bool found = false;
  for (;;) {
    if (!is_string(token)) throw ProbeFailure{};
    const bool is_source = key_is(token, U"source");
    tokens.expect(Kind::kColon);
    const Token value = tokens.next();
    if (is_source && consume_all) {
      found = is_string(value);
      if (!found) skip_value(tokens, value, 3);
    } else if (is_source && is_string(value)) {
      // The rest of the unit stays unread, so no token may be taken after this answer; probe_data
      // and probe pass it straight up.
      return true;
    } else {
      skip_value(tokens, value, 3);
    }
    token = tokens.next();
    if (token.kind == Kind::kCloseObject) return found;
    if (token.kind != Kind::kComma) throw ProbeFailure{};
    token = tokens.next();
  }
}

// Judges the first unit only; an empty object is a yes. With `consume_all` the later units are
// still read through, because probe goes on to the root's next member.
bool probe_data(Tokens& tokens, const Token& first, bool consume_all) {
  if (first.kind != Kind::kOpenObject) {
    skip_value(tokens, first, 1);
    return false;
  }
  Token token = tokens.next();
  if (token.kind == Kind::kCloseObject) return true;
  if (!is_string(token)) throw ProbeFailure{};
  tokens.expect(Kind::kColon);
  const bool answer = probe_unit(tokens, tokens.next(), consume_all);
  if (!consume_all) return answer;
  for (;;) {
    token = tokens.next();
    if (token.kind == Kind::kCloseObject) return answer;
    if (token.kind != Kind::kComma) throw ProbeFailure{};
    if (!is_string(tokens.next())) throw ProbeFailure{};
    tokens.expect(Kind::kColon);
    skip_value(tokens, tokens.next(), 2);
  }
}

bool probe(Tokens& tokens) {
  if (tokens.next().kind != Kind::kOpenObject) return false;
  bool source_locale = false;
  // Unset until "data" has been read, which is not the same as a no: a later "source_locale" ends
  // the probe only once this holds an answer.
  std::optional<bool> data;
  Token token = tokens.next();
  if (token.kind == Kind::kCloseObject) return false;
  for (;;) {
    if (!is_string(token)) throw ProbeFailure{};
    const bool is_locale = key_is(token, U"source_locale");
    const bool is_data = key_is(token, U"data");
    tokens.expect(Kind::kColon);
    const Token value = tokens.next();
    if (is_locale) {
      source_locale = is_string(value);
      if (!source_locale) skip_value(tokens, value, 1);
      if (data.has_value()) return source_locale && *data;
    } else if (is_data) {
      // With the locale known, the first string "source" settles it:
      // {"source_locale":"en","data":{"u":{"source":"Hi" is a yes even when cut off there.
      // Otherwise "data" is read to its end, so that a locale behind it can be reached.
      if (source_locale) return probe_data(tokens, value, false);
      data = probe_data(tokens, value, true);
    } else {
      skip_value(tokens, value, 1);
    }
    token = tokens.next();
    if (token.kind == Kind::kCloseObject) return source_locale && data.value_or(false);
    if (token.kind != Kind::kComma) throw ProbeFailure{};
    token = tokens.next();
  }
}

}  // namespace

// Reads from the source's current position, may stop partway and does not rewind.
bool is_document_dump(io::ByteSource& source) {
  Tokens tokens(source);
  try {
    return probe(tokens);
  } catch (const ProbeFailure&) {
    return false;
  }
}

}  // namespace pavix::format_detection
