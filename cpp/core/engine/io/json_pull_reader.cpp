/*
 * Walks a JSON text that arrives chunk by chunk, either checking its grammar while skipping it or
 * copying source text out as UTF-8. Scans run inside the current chunk from position_; when it is
 * used up, refill() moves buffer_start_ forward and asks the source for the next one, so a token
 * may be split at any unit. Skipping checks the full grammar, while raw capture follows just
 * strings and brackets and leaves the rest to a later decoder. Captured text has to be copied
 * before refill() replaces the chunk. Two free functions at the end work on complete texts: one
 * decodes a string literal, the other looks for excess nesting.
 */
#include "io/json_pull_reader.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pavix/common/error_table.hpp"
#include "pavix/text/json_escape.hpp"
#include "pavix/text/quoted_form.hpp"

namespace pavix::io {
namespace {

bool is_whitespace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char32_t c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string quoted(std::u32string_view text) {
  std::string utf8;
  for (char32_t c : text) append_utf8(utf8, c);
  return text::quoted_form(utf8);
}

std::string quoted(char32_t c) {
  return quoted(std::u32string_view(&c, 1));
}

// Units are read as unsigned types, so a byte such as 0xE9 widens to 0xE9 and not to a huge value
// from sign extension.
template <class Unit>
char32_t unit_at(const void* data, size_t index) {
  return static_cast<const Unit*>(data)[index];
}

// Must agree with what append_utf8 writes, since append_units adds this figure to its byte count
// without measuring the output.
size_t utf8_size(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes `c` as UTF-8 at `out` (a surrogate as its three-byte sequence); the bytes written.
size_t put_utf8(char* out, char32_t c) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Adds to `bytes` the UTF-8 size of what it appends, which can exceed the number of units. For
// one-byte units 61 E9 62, the loop stops at E9, copies the run "a" and adds 1 + 2; the final run
// adds 1, so three units count as 4 bytes.
template <class Unit>
void append_units(std::string& out, const Unit* units, size_t count, uint64_t& bytes) {
  if constexpr (sizeof(Unit) == 1) {
    size_t run = 0;  // start of a pending run of ASCII characters, copied in one piece
    for (size_t i = 0; i < count; ++i) {
      char32_t c = units[i];
      if (c < 0x80) continue;
      out.append(reinterpret_cast<const char*>(units) + run, i - run);
      bytes += i - run + utf8_size(c);
      append_utf8(out, c);
      run = i + 1;
    }
    out.append(reinterpret_cast<const char*>(units) + run, count - run);
    bytes += count - run;
  } else {
    // Encoded through a buffer of its own, a block at a time.
    char buffer[1024];
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
      // Four bytes is the most put_utf8 writes for one unit, so the buffer is emptied while a full
      // character still fits.
      if (used + 4 > sizeof buffer) {
        out.append(buffer, used);
        bytes += used;
        used = 0;
      }
      used += put_utf8(buffer + used, units[i]);
    }
    out.append(buffer, used);
    bytes += used;
  }
}

}  // namespace

std::string nesting_limit_message(size_t limit) {
  return "JSON nesting exceeds the " + std::to_string(limit) + "-level safety limit";
}

// The offset is taken from position_ as it stands at the call. A check that fails after take()
// therefore reports the offset just past the character, and one that fails after peek() reports
// the character itself; moving a take() changes the reported offsets.
void JsonPullReader::fail(std::string_view message) const {
  throw table_error<JsonReadError>(ErrorCode::json_read_failed, message,
                                   buffer_start_ + position());
}

// Continuation bytes have the form 10xxxxxx and begin no character, so subtracting them leaves the
// characters. For C3 A9 61 and index 3 there is one continuation byte, giving 2. The cost grows
// with `index`, so scanning loops work on position_ and leave position() to reports.
size_t JsonPullReader::characters_before(size_t index) const {
  const auto* units = static_cast<const unsigned char*>(chunk_.data);
  size_t continuations = 0;
  for (size_t i = 0; i < index; ++i) continuations += (units[i] & 0xC0) == 0x80;
  return index - continuations;
}

// `index` must be the first byte of a character when the chunk is UTF-8. at() alone would give
// just that lead byte, which is enough for the grammar but not for a message.
char32_t JsonPullReader::character_at(size_t index) const {
  if (!chunk_.utf8 || at(index) < 0x80) return at(index);
  const auto* units = static_cast<const char*>(chunk_.data);
  return text::decode_utf8(std::string_view(units, chunk_.length), index).code_point;
}

void JsonPullReader::fail(ErrorCode fault) const {
  fail(error_text(fault, {}));
}

// `index` must be below chunk_.length; callers check that or refill first. In a UTF-8 chunk the
// result is one byte, which is 0x80 or above for any part of a longer character and so cannot be
// mistaken for an ASCII delimiter.
char32_t JsonPullReader::at(size_t index) const {
  switch (chunk_.width) {
    case 1:
      return unit_at<uint8_t>(chunk_.data, index);
    case 2:
      return unit_at<uint16_t>(chunk_.data, index);
    default:
      return unit_at<uint32_t>(chunk_.data, index);
  }
}

// Returns the index of the first match from position_ on, or chunk_.length when this chunk has
// none. It neither moves position_ nor refills, so callers do both. The width is chosen once per
// scan, not once per unit.
template <class Predicate>
size_t JsonPullReader::find(Predicate predicate) const {
  auto scan = [&](const auto* units) {
    for (size_t i = position_; i < chunk_.length; ++i)
      if (predicate(static_cast<char32_t>(units[i]))) return i;
    return chunk_.length;
  };
  switch (chunk_.width) {
    case 1:
      return scan(static_cast<const uint8_t*>(chunk_.data));
    case 2:
      return scan(static_cast<const uint16_t*>(chunk_.data));
    default:
      return scan(static_cast<const uint32_t*>(chunk_.data));
  }
}

// The vector path and the `stops` predicate must accept the same characters: the predicate handles
// the tail of a narrow chunk and the wider chunks. A character added to one has to be added to the
// other.
size_t JsonPullReader::find_string_stop(bool openers) const {
  const auto stops = [openers](char32_t ch) {
    return ch == '"' || ch == '\\' || ch < 0x20 ||
           (openers && (ch == '{' || ch == '$' || ch == '%' || ch == '~'));
  };
#if defined(__SSE2__)
  // Narrow chunks, most of a file, are looked through sixteen characters at a time.
  if (chunk_.width == 1) {
    const auto* units = static_cast<const uint8_t*>(chunk_.data);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i last_control = _mm_set1_epi8(0x1F);
    const __m128i brace = _mm_set1_epi8('{');
    const __m128i dollar = _mm_set1_epi8('$');
    const __m128i percent = _mm_set1_epi8('%');
    const __m128i tilde = _mm_set1_epi8('~');
    size_t i = position_;
    // Loads whole blocks while 16 units remain, so it does not read past the chunk. With 20 units
    // left, one block is loaded and the last 4 go through the scalar loop.
    for (; i + 16 <= chunk_.length; i += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      // The unsigned minimum with 0x1F equals the byte itself exactly when the byte is at most
      // 0x1F: 0x0A stays 0x0A and is a hit, while 0x41 and 0xC3 both become 0x1F and are not. A
      // signed comparison would take UTF-8 bytes for control characters.
      __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                       _mm_cmpeq_epi8(_mm_min_epu8(chunk, last_control), chunk));
      if (openers) {
        hits = _mm_or_si128(
            hits, _mm_or_si128(
                      _mm_or_si128(_mm_cmpeq_epi8(chunk, brace), _mm_cmpeq_epi8(chunk, dollar)),
                      _mm_or_si128(_mm_cmpeq_epi8(chunk, percent), _mm_cmpeq_epi8(chunk, tilde))));
      }
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      // Bit n of the mask stands for byte n, so the lowest set bit is the earliest hit: mask
      // 0x0008 gives i + 3. The zero test comes first because __builtin_ctz is undefined for 0.
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
    for (; i < chunk_.length; ++i)
      if (stops(units[i])) return i;
    return chunk_.length;
  }
#endif
  return find(stops);
}

// Call it once the current chunk is used up and anything wanted from it has been captured, since
// the source may reuse the storage.
bool JsonPullReader::refill() {
  if (at_eof_) return false;
  // Adds the size of the outgoing chunk, so it must run before chunk_ is replaced. UTF-8 chunks
  // add characters and not bytes, keeping offsets in code points.
  buffer_start_ += chunk_.utf8 ? chunk_.characters : chunk_.length;
  TextChunk next;
  bool more = source_.next_chunk(next);
  // At the end an empty chunk takes its place, so position_ >= chunk_.length holds from then on
  // and later calls return false through at_eof_ without adding to buffer_start_ again.
  chunk_ = more ? next : TextChunk{};
  position_ = 0;
  if (!more) at_eof_ = true;
  return more;
}

std::optional<char32_t> JsonPullReader::peek() {
  if (position_ >= chunk_.length && !refill()) return std::nullopt;
  return at(position_);
}

char32_t JsonPullReader::take() {
  std::optional<char32_t> c = peek();
  if (!c) fail("Unexpected end of JSON input");
  ++position_;
  return *c;
}

void JsonPullReader::skip_whitespace() {
  for (;;) {
    if (position_ >= chunk_.length && !refill()) return;
    size_t stop = find([](char32_t c) { return !is_whitespace(c); });
    position_ = stop;
    if (stop < chunk_.length) return;
  }
}

void JsonPullReader::expect(std::u32string_view expected) {
  skip_whitespace();
  char32_t actual = take();
  if (expected.size() != 1 || expected[0] != actual) {
    // Stepping back stays inside the chunk: take() has just advanced position_, so it is at least
    // 1.
    --position_;  // the offset and the character of the message are the unexpected one's
    const char32_t met = character_at(position_);
    ++position_;
    fail("Expected " + quoted(expected) + ", got " + quoted(met));
  }
}

void JsonPullReader::ensure_finished() {
  skip_whitespace();
  if (peek()) fail("Extra data after the top-level JSON object");
}

// Looks without consuming, so the separator is left for the caller. This is what refuses "true1"
// or "12x", where a valid token is followed directly by something else. The end of input is also a
// boundary, for a top-level number or word.
void JsonPullReader::ensure_value_boundary() {
  std::optional<char32_t> c = peek();
  if (!c || is_whitespace(*c) || *c == ',' || *c == ']' || *c == '}') return;
  fail("Invalid character after JSON value");
}

// Checks the string and discards it. Ordinary text is jumped over with find_string_stop; escapes
// go through take(), so a backslash at the end of one chunk continues correctly in the next.
void JsonPullReader::skip_string() {
  if (take() != '"') fail("Expected a JSON string");
  for (;;) {
    if (position_ >= chunk_.length && !refill()) fail("Unterminated JSON string");
    const size_t hit = find_string_stop(false);
    if (hit == chunk_.length) {
      position_ = hit;
      continue;
    }
    char32_t c = at(hit);
    position_ = hit + 1;
    if (c == '"') return;
    if (c == '\\') {
      skip_escape();
    } else {
      fail("Unescaped control character in JSON string");
    }
  }
}

void JsonPullReader::skip_escape() {
  char32_t c = take();
  switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      return;
    case 'u':
      for (int i = 0; i < 4; ++i)
        if (!is_hex(take())) fail("Invalid JSON unicode escape");
      return;
    default:
      fail("Invalid JSON escape");
  }
}

// Accepts zero digits and the end of input, so callers that need at least one digit peek for it
// first. The loop carries a number over a chunk border, as with "12" followed by "34".
void JsonPullReader::skip_digits() {
  for (;;) {
    if (position_ >= chunk_.length && !refill()) return;
    size_t stop = find([](char32_t c) { return !is_digit(c); });
    position_ = stop;
    if (stop < chunk_.length) return;
  }
}

// Follows the JSON number grammar: optional minus, integer part without leading zeros, optional
// fraction, optional exponent. "-0.5e+3" passes; "01", "1." and "1e" fail. Comparing peek() with a
// character is false at the end of input, so the optional parts need no separate end test.
void JsonPullReader::skip_number() {
  if (peek() == U'-') {
    take();
    // -Infinity, which the interpreter's JSON encoder writes for a negative infinity.
    if (peek() == U'I') return skip_literal(U"Infinity");
  }
  std::optional<char32_t> first = peek();
  if (!first) fail("Invalid JSON number");
  // A zero must stand alone in the integer part, so the next character is inspected here and not
  // handed to skip_digits().
  if (*first == '0') {
    take();
    std::optional<char32_t> next = peek();
    if (next && is_digit(*next)) fail("Leading zero in JSON number");
  } else if (*first >= '1' && *first <= '9') {
    skip_digits();
  } else {
    fail("Invalid JSON number");
  }
  if (peek() == U'.') {
    take();
    std::optional<char32_t> digit = peek();
    if (!digit || !is_digit(*digit)) fail("Expected digit after JSON decimal point");
    skip_digits();
  }
  std::optional<char32_t> exponent = peek();
  if (exponent == U'e' || exponent == U'E') {
    take();
    std::optional<char32_t> sign = peek();
    if (sign == U'+' || sign == U'-') take();
    std::optional<char32_t> digit = peek();
    if (!digit || !is_digit(*digit)) fail("Expected digit in JSON exponent");
    skip_digits();
  }
  ensure_value_boundary();
}

// Takes one character at a time, so a word may be split between chunks. If the input ends inside
// the word, the failure is the one take() reports.
void JsonPullReader::skip_literal(std::u32string_view literal) {
  for (char32_t expected : literal)
    if (take() != expected) fail("Invalid JSON literal; expected " + quoted(literal));
  ensure_value_boundary();
}

// Iterative, so that a patched depth limit can never exhaust the native stack; the order
// of checks and the offsets of failures are those of a recursive descent.
void JsonPullReader::skip_value(size_t depth, size_t max_depth) {
  std::vector<char> open;  // '{' or '[' per open container
  // `value` expects a value, `member` expects a key at the current character, and `after_value`
  // expects a separator or closer, or returns when no container is open.
  enum class Next { value, member, after_value } next = Next::value;
  for (;;) {
    switch (next) {
      case Next::value: {
        // The check applies to values, so an empty container is never counted as a level of its
        // own. With depth 0 and max_depth 2, [[[]]] passes, since the innermost array is a value
        // at depth 2, but [[[1]]] fails because 1 would be at depth 3.
        if (depth + open.size() > max_depth) fail(nesting_limit_message(max_depth));
        skip_whitespace();
        std::optional<char32_t> c = peek();
        if (!c) fail("Expected a JSON value");
        // Holds for scalars and empty containers; a container with content overrides it below.
        next = Next::after_value;
        if (*c == '"') {
          skip_string();
        } else if (*c == '{' || *c == '[') {
          take();
          skip_whitespace();
          char32_t closer = *c == '{' ? U'}' : U']';
          // An empty container is settled here because after a comma the closer is not allowed:
          // "[1,]" goes back to `value` and fails on "]", and "{"a":1,}" fails in skip_string().
          if (peek() == closer) {
            take();
          } else {
            open.push_back(static_cast<char>(*c));
            next = *c == '{' ? Next::member : Next::value;
          }
        } else if (*c == '-' || is_digit(*c)) {
          skip_number();
        } else if (*c == 't') {
          skip_literal(U"true");
        } else if (*c == 'f') {
          skip_literal(U"false");
        } else if (*c == 'n') {
          skip_literal(U"null");
        } else if (*c == 'N') {
          skip_literal(U"NaN");
        } else if (*c == 'I') {
          skip_literal(U"Infinity");
        } else {
          fail("Unexpected JSON character " + quoted(character_at(position_)));
        }
        break;
      }
      case Next::member:
        skip_string();
        expect(U":");
        next = Next::value;
        break;
      case Next::after_value: {
        if (open.empty()) return;
        skip_whitespace();
        char32_t separator = take();
        if (open.back() == '{') {
          if (separator == '}') {
            open.pop_back();
          } else if (separator == ',') {
            // skip_string() does not skip white space itself, so the `member` state must be
            // entered at the key's quote. The path from an opening brace has done the same.
            skip_whitespace();
            next = Next::member;
          } else {
            fail(ErrorCode::json_object_separator_expected);
          }
        } else {
          if (separator == ']') {
            open.pop_back();
          } else if (separator == ',') {
            next = Next::value;
          } else {
            fail(ErrorCode::json_array_separator_expected);
          }
        }
        break;
      }
    }
  }
}

// Appends the units from `start` up to position_ of the current chunk and checks the running
// total. The limit is on UTF-8 bytes, not units, and is tested after appending, so `parts` may
// briefly pass it by one piece before the failure is thrown.
void JsonPullReader::capture(std::string& parts, size_t start, uint64_t& captured,
                             uint64_t max_bytes) {
  uint64_t bytes = captured;
  size_t count = position_ - start;
  switch (chunk_.width) {
    case 1:
      if (chunk_.utf8) {
        parts.append(static_cast<const char*>(chunk_.data) + start, count);
        bytes += count;
      } else {
        append_units(parts, static_cast<const uint8_t*>(chunk_.data) + start, count, bytes);
      }
      break;
    case 2:
      append_units(parts, static_cast<const uint16_t*>(chunk_.data) + start, count, bytes);
      break;
    default:
      append_units(parts, static_cast<const uint32_t*>(chunk_.data) + start, count, bytes);
      break;
  }
  if (bytes > max_bytes)
    fail("JSON value exceeds the " + std::to_string(max_bytes) + "-byte safety limit");
  captured = bytes;
}

// Chooses the capture by the first character. The text returned is delimited but not validated:
// "[1 2]" or "tru" comes back as written, so the caller has to decode it to learn whether it is
// valid.
std::string JsonPullReader::read_raw_value(size_t max_depth, uint64_t max_capture_bytes) {
  skip_whitespace();
  std::optional<char32_t> c = peek();
  if (!c) fail("Expected a JSON value");
  if (*c == '"') return read_raw_string(max_capture_bytes);
  if (*c == '[' || *c == '{') return read_raw_composite(max_depth, max_capture_bytes);
  return read_raw_primitive(max_capture_bytes);
}

std::string JsonPullReader::read_raw_string(uint64_t max_bytes) {
  if (take() != '"') fail("Expected a JSON string");
  // The opening quote is put in by hand because capture_string_rest() starts after it; the closing
  // quote arrives with the captured text.
  std::string parts = "\"";
  capture_string_rest(parts, max_bytes);
  return parts;
}

bool JsonPullReader::read_plain_string_into(std::string& out, uint64_t max_bytes,
                                            std::optional<size_t>* first_opener) {
  skip_whitespace();
  if (take() != '"') fail("Expected a JSON string");
  // Clearing first also makes the offset reported by capture_string_rest() an offset into `out`,
  // since that is measured from the length at entry. For "Hi {x}" the opener is at 3. Both quotes
  // count toward max_bytes even though neither is left in `out`.
  out.clear();
  std::optional<size_t> opener;
  const bool plain = capture_string_rest(out, max_bytes, first_opener ? &opener : nullptr);
  out.pop_back();  // the closing quote
  if (plain && first_opener) *first_opener = opener.value_or(out.size());
  return plain;
}

namespace {

// The bytes that can begin a placeholder, bar the backslash, which a JSON string only holds
// escaped (the string is then decoded apart).
bool is_opener(char32_t ch) {
  return ch == '{' || ch == '$' || ch == '%' || ch == '~';
}

}  // namespace

bool JsonPullReader::capture_string_rest(std::string& out, uint64_t max_bytes,
                                         std::optional<size_t>* first_opener) {
  // The opening quote, already taken, counts toward the limit.
  uint64_t captured = 1;
  bool plain = true;
  bool escape_pending = false;
  const size_t base = out.size();
  // Until the first opener is seen, the scan stops at openers too.
  bool looking = first_opener != nullptr;
  for (;;) {
    if (position_ >= chunk_.length && !refill()) fail("Unterminated JSON string");
    // `start` is fixed before a pending escape is stepped over, so the escaped unit is still
    // captured.
    size_t start = position_;
    if (escape_pending) {
      ++position_;
      escape_pending = false;
    }
    for (;;) {
      const size_t hit = find_string_stop(looking);
      if (hit == chunk_.length) {
        position_ = hit;
        break;
      }
      const char32_t c = at(hit);
      if (looking && is_opener(c)) {
        // What comes before it is captured now, so that its offset is a byte offset.
        position_ = hit;
        capture(out, start, captured, max_bytes);
        *first_opener = out.size() - base;
        looking = false;
        // The opener itself is not captured yet; it begins the next piece, so nothing is lost or
        // copied twice.
        start = hit;
        position_ = hit + 1;
        continue;
      }
      position_ = hit + 1;
      if (c == '"') {
        capture(out, start, captured, max_bytes);
        return plain;
      }
      plain = false;
      if (c != '\\') continue;  // a control character, which decoding refuses
      if (position_ == chunk_.length) {
        escape_pending = true;
        break;
      }
      ++position_;
    }
    capture(out, start, captured, max_bytes);
  }
}

// Copies from the opening bracket to its partner, tracking just strings, escapes and brackets.
// read_raw_value() calls it at a bracket, so `closers` is filled by the first hit and its becoming
// empty again marks the end of the value.
std::string JsonPullReader::read_raw_composite(size_t max_depth, uint64_t max_bytes) {
  std::string parts;
  uint64_t captured = 0;
  std::vector<char32_t> closers;
  bool in_string = false;
  bool escape_pending = false;
  for (;;) {
    if (position_ >= chunk_.length && !refill()) fail("Unterminated JSON value");
    size_t start = position_;
    if (escape_pending) {
      ++position_;
      escape_pending = false;
    }
    for (;;) {
      size_t hit = in_string
                       ? find([](char32_t ch) { return ch == '"' || ch == '\\'; })
                       : find([](char32_t ch) {
                           return ch == '"' || ch == '{' || ch == '}' || ch == '[' || ch == ']';
                         });
      if (hit == chunk_.length) {
        position_ = hit;
        break;
      }
      char32_t c = at(hit);
      position_ = hit + 1;
      if (in_string) {
        if (c == '"') {
          in_string = false;
        } else if (position_ == chunk_.length) {
          escape_pending = true;
          break;
        } else {
          ++position_;
        }
        continue;
      }
      if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        closers.push_back(c == '{' ? U'}' : U']');
        // Tested after the push, so the outermost container counts as one: with max_depth 2, the
        // third open bracket fails.
        if (closers.size() > max_depth) fail(nesting_limit_message(max_depth));
      } else {
        // The stack holds the expected closers, so "[}" fails here and not in the later decoder.
        if (closers.empty() || closers.back() != c) fail("Mismatched JSON delimiter");
        closers.pop_back();
        if (closers.empty()) {
          capture(parts, start, captured, max_bytes);
          return parts;
        }
      }
    }
    capture(parts, start, captured, max_bytes);
  }
}

// Ends before white space, a comma or a closer and leaves that character unread. The end of input
// also ends the value. If the next character is already such a delimiter, the result is empty.
std::string JsonPullReader::read_raw_primitive(uint64_t max_bytes) {
  std::string parts;
  uint64_t captured = 0;
  for (;;) {
    if (position_ >= chunk_.length && !refill()) return parts;
    size_t start = position_;
    position_ =
        find([](char32_t c) { return is_whitespace(c) || c == ',' || c == ']' || c == '}'; });
    capture(parts, start, captured, max_bytes);
    if (position_ < chunk_.length) return parts;
  }
}

std::optional<std::string> decode_json_string(std::string_view literal) {
  // The length test keeps a lone quote from serving as both the opening and the closing one.
  if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
  std::string out;
  out.reserve(literal.size());
  // The closing quote is cut off so that an escape cannot consume it: in a literal ending in a
  // single backslash and the quote, the escape meets the end of `content` instead.
  const std::string_view content = literal.substr(0, literal.size() - 1);
  const size_t end = content.size();
  for (size_t i = 1; i < end;) {
    // Copy the run up to the next escape in one piece.
    size_t run = i;
    while (run < end) {
      unsigned char c = static_cast<unsigned char>(literal[run]);
      if (c == '\\' || c == '"' || c < 0x20) break;
      ++run;
    }
    out.append(literal.data() + i, run - i);
    i = run;
    if (i >= end) break;
    // The run stopped at a bare quote or a control character, neither of which may stand inside a
    // literal.
    if (literal[i] != '\\') return std::nullopt;
    const text::JsonEscape escape =
        text::decode_json_escape(content, i + 1, text::Surrogates::may_stand_alone);
    if (escape.fault != text::JsonEscapeFault::none) return std::nullopt;
    append_utf8(out, escape.value);
    i = escape.next;
  }
  return out;
}

std::optional<size_t> find_excess_nesting(const void* text, size_t length, int width,
                                          size_t limit) {
  auto scan = [&](const auto* units) -> std::optional<size_t> {
    size_t depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < length; ++i) {
      char32_t c = units[i];
      if (in_string) {
        if (c == '\\') {
          // Skips the escaped unit; if that passes the end, the loop simply stops.
          ++i;
        } else if (c == '"') {
          in_string = false;
        }
      } else if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        // Returned as a code unit index: for "[[[" and a limit of 2, the third bracket gives 2.
        if (++depth > limit) return i;
      } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
      }
    }
    return std::nullopt;
  };
  switch (width) {
    case 1:
      return scan(static_cast<const uint8_t*>(text));
    case 2:
      return scan(static_cast<const uint16_t*>(text));
    default:
      return scan(static_cast<const uint32_t*>(text));
  }
}

}  // namespace pavix::io
