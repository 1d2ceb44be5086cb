/*
 * Checks a JSON reader that pulls its text in chunks, mainly that chunk boundaries and character
 * widths do not change its results. SplitSource cuts a text into pieces of a chosen size, and the
 * parameterised tests repeat the same inputs for sizes from one code point to the whole text.
 * Values are either captured as raw UTF-8 or skipped, with failures compared by message and
 * offset. The last tests cover the capture limit and two helpers that work on complete strings:
 * decoding a literal and finding excess nesting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/json_pull_reader.hpp"

using namespace pavix::io;

namespace {

// Hands out a text in chunks of `size` code points, each chunk stored in the narrowest
// width that holds it, as the interpreter stores the strings a stream returns.
class SplitSource final : public ChunkSource {
 public:
  // `size` must be at least 1: with 0 each piece would be empty, the offset would never advance
  // and the source would never end.
  SplitSource(std::u32string text, size_t size) : text_(std::move(text)), size_(size) {}

  // The chunk points into this object's buffers, so its data holds only until a later call refills
  // the buffer of the same width. Returns false once the text is used up.
  bool next_chunk(TextChunk& chunk) override {
    if (offset_ >= text_.size()) return false;
    std::u32string_view piece = std::u32string_view(text_).substr(offset_, size_);
    offset_ += piece.size();
    // The widest character decides the storage of the whole piece. For `é中`, size 1 gives a
    // one-byte chunk and then a two-byte chunk, while size 2 gives one chunk of two-byte units.
    char32_t widest = 0;
    for (char32_t c : piece) widest = std::max(widest, c);
    if (widest < 0x100) {
      narrow_.assign(piece.begin(), piece.end());
      // One unit per code point, not UTF-8: `é` is the single byte 0xE9 here. The last field is
      // the unit's width in bytes.
      chunk = {narrow_.data(), narrow_.size(), 1};
    } else if (widest < 0x10000) {
      middle_.assign(piece.begin(), piece.end());
      chunk = {middle_.data(), middle_.size(), 2};
    } else {
      wide_.assign(piece.begin(), piece.end());
      chunk = {wide_.data(), wide_.size(), 4};
    }
    return true;
  }

 private:
  std::u32string text_;
  size_t size_;
  size_t offset_ = 0;
  std::vector<uint8_t> narrow_;
  std::vector<uint16_t> middle_;
  std::vector<uint32_t> wide_;
};

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

// Returns the failure's message, or an empty string when the value was skipped and nothing but the
// end of input followed it.
std::string skip_error(const std::u32string& text, size_t chunk) {
  SplitSource source(text, chunk);
  JsonPullReader reader(source);
  try {
    reader.skip_value(0, 256);
    reader.ensure_finished();
  } catch (const JsonReadError& error) {
    return error.what();
  }
  return "";
}

class ChunkSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(ChunkSizes, CapturesAndSkipsAcrossChunkBoundariesOfMixedWidths) {
  // Brackets, escaped quotes and a doubled backslash inside strings would upset a scanner that
  // lost its string state at a chunk boundary.
  const std::u32string values[] = {
      U"{\"a\" : [1, -2.5e+3, true, null], \"\\u00e9\\\"\": {\"x\": \"\\\\\"}}",
      U"\"caf\u00e9 \u4e2d \U0001F600 \\\" end\"",
      U"[[], {}, [[\"]\"]], \"{\"]",
      U"-0.0e-0",
  };
  for (const std::u32string& value : values) {
    SplitSource capture_source(U"  " + value + U" ", GetParam());
    JsonPullReader capture(capture_source);
    EXPECT_EQ(capture.read_raw_value(256, 1000), utf8(value));
    capture.ensure_finished();
    EXPECT_EQ(skip_error(value, GetParam()), "");
  }
}

TEST_P(ChunkSizes, FailureOffsetsAreAbsolute) {
  EXPECT_EQ(skip_error(U"[1, 2,]", GetParam()),
            "Unexpected JSON character ']' at character offset 6");
  // Offsets count code points, not bytes: the emoji is one, which puts the digit after the zero at
  // 7. The next case reports 5, just past the `q` at 4, so a bad escape is located after its
  // letter.
  EXPECT_EQ(skip_error(U"{\"\U0001F600\": 01}", GetParam()),
            "Leading zero in JSON number at character offset 7");
  EXPECT_EQ(skip_error(U"\"\u00e9\u4e2d\\q\"", GetParam()),
            "Invalid JSON escape at character offset 5");
}

// The words of the non-finite numbers, as the interpreter's JSON encoder writes them into a
// document dump; anything else that starts like them is still refused.
TEST_P(ChunkSizes, SkipsTheNonFiniteNumberWords) {
  EXPECT_EQ(skip_error(U"[NaN, Infinity, -Infinity, {\"x\": -Infinity}]", GetParam()), "");
  // The mismatch is the `n` at 3, and the reported offset is the one after it.
  EXPECT_EQ(skip_error(U"[Nan]", GetParam()),
            "Invalid JSON literal; expected 'NaN' at character offset 4");
  EXPECT_EQ(skip_error(U"-Inf", GetParam()), "Unexpected end of JSON input at character offset 4");
  EXPECT_EQ(skip_error(U"[Infinityx]", GetParam()),
            "Invalid character after JSON value at character offset 9");
}

// Size 1 can change the storage width at every character, and 65536 delivers each of these texts
// in a single chunk.
INSTANTIATE_TEST_SUITE_P(JsonPullReader, ChunkSizes, ::testing::Values(1, 2, 3, 5, 65536));

// The limit is inclusive: the literal takes exactly 8 bytes, so 8 passes and 7 throws, though it
// is only four code points long.
TEST(JsonPullReader, CaptureLimitCountsUtf8Bytes) {
  SplitSource fits(U"\"\u00e9\U0001F600\"", 2);  // 1 + 2 + 4 + 1 bytes
  EXPECT_EQ(JsonPullReader(fits).read_raw_value(256, 8), "\"\u00e9\U0001F600\"");
  SplitSource over(U"\"\u00e9\U0001F600\"", 2);
  JsonPullReader reader(over);
  EXPECT_THROW(reader.read_raw_value(256, 7), JsonReadError);
}

TEST(JsonPullReader, DecodesStringLiteralsOrDefersToTheDecoder) {
  // The two surrogate escapes join into one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  EXPECT_EQ(decode_json_string("\"a\\u00e9\\ud83d\\ude00\\n\\/\""), "a\u00e9\U0001F600\n/");
  // A lone surrogate escape survives as its three-byte form.
  EXPECT_EQ(decode_json_string("\"\\ud800\""), "\xed\xa0\x80");
  EXPECT_EQ(decode_json_string("\"\\x\""), std::nullopt);
  EXPECT_EQ(decode_json_string("\"a\tb\""), std::nullopt);
  EXPECT_EQ(decode_json_string("\"\\u12\""), std::nullopt);
}

TEST(JsonPullReader, FindsExcessNestingOutsideStrings) {
  // The text is `[[["[[[[\"[["]]]`. The brackets in the string must not count, and the escaped
  // quote must not end it, so the real depth is 3.
  std::string deep = std::string(3, '[') + "\"[[[[\\\"[[\"" + std::string(3, ']');
  EXPECT_EQ(find_excess_nesting(deep.data(), deep.size(), 1, 3), std::nullopt);
  // With a limit of 2, the result is the offset of the bracket that exceeds it: the third one, at
  // offset 2.
  EXPECT_EQ(find_excess_nesting(deep.data(), deep.size(), 1, 2), 2u);
}

}  // namespace
