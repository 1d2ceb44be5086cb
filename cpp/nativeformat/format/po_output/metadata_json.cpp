/*
 * Converts header fields to and from a flat JSON object whose members are all strings. Both
 * directions pass through a map, so members come out in byte order of their keys and a repeated
 * key keeps its last value. Decoding is one forward pass: the reader's methods share the position
 * at_, each moves it past what it has taken, and the first departure from the expected shape
 * throws ValueError with the byte reached.
 */
#include "po_output/metadata_json.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "pavix/common/errors.hpp"
#include "pavix/text/ascii.hpp"

namespace pavix::po_output {
namespace {

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out.append(escape);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// A reader of the one JSON shape metadata takes: an object of string members.
class ObjectReader {
 public:
  explicit ObjectReader(std::string_view json) : json_(json) {}

  std::vector<TextPair> read() {
    std::map<std::string, std::string> members;
    skip_blanks();
    expect('{', "expected a JSON object");
    skip_blanks();
    if (peek() == '}') {
      ++at_;
    } else {
      while (true) {
        skip_blanks();
        // Also reached after a comma, so a trailing comma before the closing brace is refused.
        if (peek() != '"') fail("expected a string key");
        std::string key = string();
        skip_blanks();
        expect(':', "expected ':' after a key");
        skip_blanks();
        if (peek() != '"') fail("member value must be a string");
        members.insert_or_assign(std::move(key), string());
        skip_blanks();
        if (peek() == ',') {
          ++at_;
          continue;
        }
        expect('}', "expected ',' or '}'");
        break;
      }
    }
    skip_blanks();
    if (at_ != json_.size()) fail("trailing characters");
    return {members.begin(), members.end()};
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw ValueError(what + " at byte " + std::to_string(at_));
  }
  // Gives NUL at the end of the input, which a real NUL byte would give too; expect() therefore
  // tests the position as well.
  char peek() const { return at_ < json_.size() ? json_[at_] : '\0'; }
  void expect(char c, const char* what) {
    if (peek() != c || at_ >= json_.size()) fail(what);
    ++at_;
  }
  void skip_blanks() {
    while (at_ < json_.size() &&
           (json_[at_] == ' ' || json_[at_] == '\t' || json_[at_] == '\n' || json_[at_] == '\r')) {
      ++at_;
    }
  }
  unsigned hex4() {
    if (at_ + 4 > json_.size()) fail("invalid \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = json_[at_++];
      if (!text::is_hex_digit(static_cast<unsigned char>(c))) fail("invalid \\u escape");
      // Setting bit 0x20 folds capitals to small letters, so 'E' and 'e' both give 14; "00e9" adds
      // up to 14 * 16 + 9 = 233.
      value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
  }
  // Takes code points up to U+10FFFF with surrogates already joined or refused by string(). U+00E9
  // gives the bytes C3 A9.
  static void append_code_point(std::string& out, char32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  // Call with at_ on the opening quote, which is skipped unchecked; returns with at_ just past the
  // closing one.
  std::string string() {
    ++at_;  // the opening quote
    std::string out;
    while (true) {
      if (at_ >= json_.size()) fail("unterminated string");
      const char c = json_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= json_.size()) fail("unterminated string");
      const char e = json_[at_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          char32_t value = hex4();
          if (value >= 0xD800 && value <= 0xDBFF) {
            if (json_.substr(at_, 2) != "\\u") fail("unpaired surrogate escape");
            at_ += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("unpaired surrogate escape");
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
          } else if (value >= 0xDC00 && value <= 0xDFFF) {
            fail("unpaired surrogate escape");
          }
          append_code_point(out, value);
          break;
        }
        default:
          fail("invalid escape");
      }
    }
  }

  std::string_view json_;
  std::size_t at_ = 0;
};

}  // namespace

std::string encode_po_metadata_json(const std::vector<TextPair>& fields) {
  // Holds views into `fields`, so no text is copied before it is escaped.
  std::map<std::string_view, std::string_view> sorted;
  for (const auto& [key, value] : fields) sorted.insert_or_assign(key, value);
  std::string out = "{";
  for (const auto& [key, value] : sorted) {
    // Only the opening brace is there before the first member, so that one gets no comma.
    if (out.size() > 1) out.push_back(',');
    append_json_string(out, key);
    out.push_back(':');
    append_json_string(out, value);
  }
  out.push_back('}');
  return out;
}

std::vector<TextPair> decode_po_metadata_json(std::string_view json) {
  return ObjectReader(json).read();
}

}  // namespace pavix::po_output
