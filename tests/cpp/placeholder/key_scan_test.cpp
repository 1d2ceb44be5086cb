// The early-stopping key scan must agree with the plain rule: find the first top-level
// delimiter, trim, then apply the key test.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "placeholder/text_routines.hpp"

namespace pavix::placeholder {
namespace {

// The rule as written: escapes, quotes and three bracket depths that never go below zero.
std::size_t plain_top_level(std::string_view text, std::size_t start, std::size_t end,
                            std::string_view wanted) {
  // One counter per bracket kind, indexed by the position of the bracket in `opens` and `closes`
  // below, so both strings must keep the same order.
  std::array<int, 3> depths{};
  bool escaped = false;
  char quote = 0;
  for (std::size_t i = start; i < end; ++i) {
    const char c = text[i];
    // Tested before quotes, so a backslash also works inside them: in `a\:b` the colon is skipped
    // and no delimiter is found.
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (wanted.find(c) != std::string_view::npos && depths == std::array<int, 3>{}) {
      return i;
    } else {
      // A closer at depth zero is ignored, so in `a]]:b` the colon at 3 still counts as top-level.
      const std::string_view opens = "{[(", closes = "}])";
      if (auto k = opens.find(c); k != std::string_view::npos) ++depths[k];
      if (auto k = closes.find(c); k != std::string_view::npos && depths[k] > 0) --depths[k];
    }
  }
  // Without a delimiter, or with a quote left open, the key candidate runs to the end.
  return end;
}

std::string plain_rule(std::string_view text, std::string_view wanted) {
  const std::size_t delimiter = plain_top_level(text, 0, text.size(), wanted);
  const ByteRange key = text::trim_unicode_white_space(text, 0, delimiter);
  if (key.start == key.end) return "empty, delimiter " + std::to_string(delimiter);
  // No delimiter position here, since a scan that stops early at a bad key need not have reached
  // one.
  if (!passes_key_test(text, key.start, key.end)) return "invalid";
  return "key " + std::to_string(key.start) + "-" + std::to_string(key.end) + ", delimiter " +
         std::to_string(delimiter);
}

// Spells each outcome exactly as `plain_rule` does, because the tests compare the strings.
std::string early_rule(std::string_view text, std::string_view wanted) {
  const KeyScan scan = scan_key(text, 0, text.size(), ByteSet(wanted));
  switch (scan.kind) {
    case KeyScan::Kind::invalid:
      return "invalid";
    case KeyScan::Kind::empty:
      return "empty, delimiter " + std::to_string(scan.delimiter_at);
    case KeyScan::Kind::key:
      break;
  }
  return "key " + std::to_string(scan.key.start) + "-" + std::to_string(scan.key.end) +
         ", delimiter " + std::to_string(scan.delimiter_at);
}

TEST(KeyScan, AgreesWithThePlainRule) {
  // Positions are bytes: in the last text the two-byte space puts `n` at 2-3 and the comma at 6.
  for (const char* text : {" name ", "0[name]", "a b", "a'b:c'd:e", "x[:]y:z", "a\\:b", " :x",
                           "é_1 ,t", "a{b}:c", "\"a\" !r", "a]]:b", "\u00a0n\u3000,"}) {
    EXPECT_EQ(early_rule(text, "!:,"), plain_rule(text, "!:,")) << text;
  }
}

TEST(KeyScan, AgreesWithThePlainRuleOnRandomTexts) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::array<std::string_view, 16> pieces{"a",  "1", "_", " ", ":", ",",  "!", "'",
                                                "\"", "[", "]", "{", "}", "\\", "(", "\u00e9"};
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    // Joins 0 to 11 pieces, so the empty text occurs too.
    for (std::size_t n = random() % 12; n > 0; --n) text += pieces[random() % pieces.size()];
    for (std::string_view wanted : {"!:,", ","}) {
      ASSERT_EQ(early_rule(text, wanted), plain_rule(text, wanted)) << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace pavix::placeholder
