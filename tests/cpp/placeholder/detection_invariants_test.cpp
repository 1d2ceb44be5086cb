// Whatever the text and the syntaxes, occurrences come in order, never overlap and describe
// the text they cover.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "placeholder/detect.hpp"

namespace pavix::placeholder {
namespace {

// Each round builds a text from fragments, picks syntaxes and tight limits, then walks the
// occurrences in order, carrying the end of the last one forward. The checks stop at the first
// violation, and most print the text.
TEST(DetectionInvariants, HoldOnRandomTexts) {
  // The fixed seed makes a failure repeatable, since the standard defines the output of mt19937.
  std::mt19937 random(99);
  // Mostly delimiters, so that openers and closers often meet. The last two are multi-byte
  // characters, which would expose offsets counted in characters.
  const std::array<std::string_view, 24> pieces{"{", "}", "{{", "}}", "$", "%", "~",      "\\",
                                                "(", ")", "'",  "\"", "a", "1", " ",      ":",
                                                ",", "#", "/",  "n",  "s", "L", "\u00e9", "\u3000"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = random() % 24; n > 0; --n) text += pieces[random() % pieces.size()];
    PlaceholderOptions options;
    for (std::size_t n = random() % 4; n > 0; --n) {
      // The same syntax may be drawn twice.
      options.syntaxes.push_back(static_cast<PlaceholderSyntax>(random() % kSyntaxCount));
    }
    // No syntax drawn means automatic detection, as otherwise nothing would be tried.
    options.auto_detect = options.syntaxes.empty();
    options.max_placeholder_bytes = 1 + random() % 32;
    options.max_nesting = 1 + random() % 3;

    std::vector<PlaceholderOccurrence> found;
    try {
      found = detect_placeholders_in_text(text, options);
    } catch (const PlaceholderError&) {
      continue;  // limit errors are fine here
    }
    std::size_t previous_end = 0;
    for (const PlaceholderOccurrence& occurrence : found) {
      // Equality is allowed, because placeholders may touch.
      ASSERT_LE(previous_end, occurrence.start_byte) << text;
      ASSERT_LT(occurrence.start_byte, occurrence.end_byte) << text;
      ASSERT_LE(occurrence.end_byte, text.size()) << text;
      ASSERT_LE(occurrence.end_byte - occurrence.start_byte, options.max_placeholder_bytes);
      ASSERT_EQ(occurrence.original_text,
                text.substr(occurrence.start_byte, occurrence.end_byte - occurrence.start_byte));
      ASSERT_FALSE(occurrence.key.empty()) << text;
      // A key has both offsets or neither.
      ASSERT_EQ(occurrence.key_start_byte.has_value(), occurrence.key_end_byte.has_value());
      if (occurrence.key_start_byte) {
        ASSERT_LE(occurrence.start_byte, *occurrence.key_start_byte) << text;
        ASSERT_LE(*occurrence.key_start_byte, *occurrence.key_end_byte) << text;
        ASSERT_LE(*occurrence.key_end_byte, occurrence.end_byte) << text;
        // Only an empty written key (Go's "%[]d") is replaced by an automatic one.
        if (*occurrence.key_start_byte < *occurrence.key_end_byte) {
          ASSERT_EQ(occurrence.key,
                    text.substr(*occurrence.key_start_byte,
                                *occurrence.key_end_byte - *occurrence.key_start_byte));
        }
      } else {
        // An occurrence without key offsets has an automatic key such as @0. Indexing its first
        // character makes sense because the key was found non-empty above.
        ASSERT_EQ(occurrence.key[0], '@') << text;
      }
      previous_end = occurrence.end_byte;
    }
  }
}

}  // namespace
}  // namespace pavix::placeholder
