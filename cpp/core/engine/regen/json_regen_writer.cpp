/*
 * Copies JSON values from a pull reader to a sink without building a tree: write_value handles a
 * scalar itself and hands containers to write_object and write_array, which call it again for
 * their contents. The member names on the way down form the path used for lookups, and it shrinks
 * again as each member ends. Tokens are validated before they are written, and the counters of
 * applied and skipped values build up over the writer's lifetime. The descriptor sink collects the
 * many small writes into larger ones.
 */
#include "regen/json_regen_writer.hpp"

#include <limits>

#include "io/utf8_chunks.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/io/descriptor_write.hpp"
#include "pavix/text/json_string.hpp"
#include "regen/limits.hpp"

namespace pavix::regen::json {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;
// Values and members between two cancellation tests: a test costs an interpreter call.
constexpr std::size_t kPollInterval = 64;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The number grammar of JSON, which the interpreter's decoder reads.
bool is_json_number(std::string_view token) {
  // The token must be used up by sign, integer, fraction and exponent in that order. "-0.5e+3"
  // passes, while "1." fails because a point needs digits after it.
  std::size_t at = 0;
  auto digits = [&] {
    const std::size_t start = at;
    while (at < token.size() && is_digit(token[at])) ++at;
    return at > start;
  };
  if (at < token.size() && token[at] == '-') ++at;
  if (at < token.size() && token[at] == '0') {
    // A leading zero ends the integer part, so "01" leaves the "1" unread and fails the final
    // length test.
    ++at;
  } else if (!digits()) {
    return false;
  }
  if (at < token.size() && token[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    ++at;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == token.size();
}

}  // namespace

void DescriptorSink::put(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushBytes) flush();
}

void DescriptorSink::flush() {
  // The buffer is cleared only once write_all has returned, so an exception leaves the bytes in
  // it.
  io::write_all(descriptor_, buffer_);
  buffer_.clear();
}

bool is_json_value(std::string_view token) {
  // Literals and numbers are settled without setting up a reader. Other tokens are parsed with no
  // practical depth limit.
  if (token == "true" || token == "false" || token == "null" || is_json_number(token)) return true;
  io::Utf8Chunks chunks(io::memory_source(token));
  io::JsonPullReader reader(chunks);
  try {
    reader.skip_value(0, std::numeric_limits<std::size_t>::max());
    // Rejects a token that starts with a valid value but has more text behind it, such as "[] 1".
    reader.ensure_finished();
    return true;
  } catch (const io::JsonReadError&) {
    return false;
  }
}

void ValueWriter::poll() {
  // The counter is tested before it rises, so the first call polls, then the 65th and the 129th.
  // It stands still when there is no poll.
  if (options_.poll && *options_.poll && polls_++ % kPollInterval == 0) (*options_.poll)();
}

void ValueWriter::write_item_prefix(bool wrote_item, std::size_t depth) {
  if (wrote_item) output_.put(",");
  write_line_break(depth);
}

void ValueWriter::write_line_break(std::size_t depth) {
  if (!options_.indent) return;
  std::string line = "\n";
  // Depth 2 with an indent of 4 gives 8 spaces. An indent of 0 still breaks lines, unlike no
  // indent at all.
  line.append(depth * *options_.indent, ' ');
  output_.put(line);
}

void ValueWriter::write_name_separator() {
  output_.put(options_.indent ? ": " : ":");
}

void ValueWriter::write_json_string(std::string_view text) {
  std::string quoted;
  pavix::text::append_json_string(quoted, text);
  output_.put(quoted);
}

std::pair<std::string, std::string> ValueWriter::read_raw_member_name() {
  std::string raw =
      reader_.read_raw_value(options_.limits.skip_max_depth, options_.limits.max_capture_bytes);
  if (raw.starts_with('"')) {
    std::optional<std::string> name = io::decode_json_string(raw);
    if (!name) throw json_i18n::InvalidJsonString(std::move(raw));
    return {std::move(raw), std::move(*name)};
  }
  // Two different failures: text that is no JSON value raises InvalidJsonString, while a valid
  // value in the wrong place, such as 12, gets the reader's member-name message.
  if (!is_json_value(raw)) throw json_i18n::InvalidJsonString(std::move(raw));
  reader_.fail("Expected a JSON object member name");
}

void ValueWriter::write_value(std::vector<std::string>& path, std::optional<std::size_t> slot,
                              ReplacementLookup* lookup, std::size_t depth) {
  poll();
  // Tested before anything of the value is consumed; it also bounds the recursion through
  // write_object and write_array.
  if (depth > kMaxJsonDepth) reader_.fail(io::nesting_limit_message(kMaxJsonDepth));
  reader_.skip_whitespace();
  const std::optional<char32_t> next = reader_.peek();
  if (next == U'{') return write_object(path, slot, lookup, depth);
  if (next == U'[') return write_array(path, slot, lookup, depth);
  std::string token =
      reader_.read_raw_value(options_.limits.skip_max_depth, options_.limits.max_capture_bytes);
  const bool is_string = token.starts_with('"');
  if (is_string ? !io::decode_json_string(token) : !is_json_value(token))
    throw json_i18n::InvalidJsonString(std::move(token));
  if (is_string && slot) {
    if (!lookup) throw_error(ErrorCode::json_replacement_index_unavailable);
    if (const std::string* text = lookup->find(path, *slot)) {
      // The replacement is escaped afresh, whereas an untouched token goes out with the escapes it
      // had in the source.
      write_json_string(*text);
      ++applied_;
      return;
    }
  }
  output_.put(token);
}

void ValueWriter::write_object(std::vector<std::string>& path, std::optional<std::size_t> slot,
                               ReplacementLookup* lookup, std::size_t depth) {
  reader_.expect(U"{");
  output_.put("{");
  reader_.skip_whitespace();
  if (reader_.peek() == U'}') {
    reader_.take();
    output_.put("}");
    return;
  }
  bool wrote = false;
  for (;;) {
    poll();
    reader_.skip_whitespace();
    auto [raw, name] = read_raw_member_name();
    reader_.expect(U":");
    write_item_prefix(wrote, depth + 1);
    output_.put(raw);
    write_name_separator();
    path.push_back(std::move(name));
    reader_.skip_whitespace();
    const std::optional<char32_t> next = reader_.peek();
    // An array counts as a leaf here although write_value descends into it.
    const bool leaf = next != U'{' && next != U'"';
    const std::size_t applied_before = applied_;
    write_value(path, slot, lookup, depth + 1);
    // Comparing the counter shows whether anything inside was replaced. An array of numbers adds
    // one to the skipped count, not one per element; an array in which one string was replaced
    // adds none for itself.
    if (slot && leaf && applied_ == applied_before) ++skipped_;
    path.pop_back();
    reader_.skip_whitespace();
    const char32_t separator = reader_.take();
    if (separator == U'}') break;
    if (separator != U',') reader_.fail(ErrorCode::json_object_separator_expected);
    reader_.skip_whitespace();
    wrote = true;
  }
  // Reached only after at least one member, since an empty object has returned above as "{}".
  write_line_break(depth);
  output_.put("}");
}

void ValueWriter::write_array(std::vector<std::string>& path, std::optional<std::size_t> slot,
                              ReplacementLookup* lookup, std::size_t depth) {
  reader_.expect(U"[");
  output_.put("[");
  reader_.skip_whitespace();
  if (reader_.peek() == U']') {
    reader_.take();
    output_.put("]");
    return;
  }
  bool wrote = false;
  for (;;) {
    write_item_prefix(wrote, depth + 1);
    // The path is passed on unchanged, so for "x": ["a", "b"] both elements look up the path ["x"]
    // and receive the same text.
    write_value(path, slot, lookup, depth + 1);
    reader_.skip_whitespace();
    const char32_t separator = reader_.take();
    if (separator == U']') break;
    if (separator != U',') reader_.fail(ErrorCode::json_array_separator_expected);
    reader_.skip_whitespace();
    wrote = true;
  }
  write_line_break(depth);
  output_.put("]");
}

}  // namespace pavix::regen::json
