// The scan itself: which syntaxes are tried where, automatic detection, escapes, the URL
// rule, automatic keys and the limits.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "detection_harness.hpp"

namespace pavix::placeholder::testing {
namespace {

using S = PlaceholderSyntax;

struct ScanCase {
  std::vector<PlaceholderSyntax> syntaxes;  // empty: automatic detection
  std::string text;
  std::vector<std::string> expected;
};

void PrintTo(const ScanCase& row, std::ostream* out) {
  *out << '"' << row.text << '"';
}

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, Detects) {
  PlaceholderOptions options;
  options.syntaxes = GetParam().syntaxes;
  options.auto_detect = options.syntaxes.empty();
  EXPECT_EQ(detect_lines(GetParam().text, options, true), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Automatic, Scan,
    ::testing::Values(ScanCase{{}, "", {}},
                      ScanCase{{}, "Hello %s", {"c-printf 6[%s] @0 value string"}},
                      ScanCase{
                          {}, "%1 of %2", {"qt-arg 0[%1] 1 value any", "qt-arg 6[%2] 2 value any"}},
                      ScanCase{{}, "{name}", {"python-brace 0[{name}] name value any"}},
                      ScanCase{{}, "{{name}}", {"mustache 0[{{name}}] name value any"}},
                      ScanCase{{}, "${total}", {"ecmascript-template 0[${total}] total value any"}},
                      // Fluent is tried before the brace field.
                      ScanCase{{}, "{ $n }", {"fluent 0[{ $n }] n value any"}},
                      // Non-ASCII text is stepped over by whole characters, offsets stay in bytes.
                      ScanCase{{}, "Größe: %d €", {"c-printf 9[%d] @0 value integer"}},
                      // URL rule: percent-encoded bytes of URL-like words are not placeholders.
                      ScanCase{{}, "open /files/a%20b", {}}, ScanCase{{}, "page?x=%41", {}},
                      ScanCase{{}, "see http://x.org/a%2Fb", {}}, ScanCase{{}, "(\"/a%20", {}},
                      ScanCase{{}, "100%25", {"qt-arg 3[%25] 25 value any"}},
                      ScanCase{{}, "a/b%20c", {"c-printf 3[%20c] @0 value character"}},
                      ScanCase{{}, "/path\u00a0%20", {"qt-arg 7[%20] 20 value any"}},
                      ScanCase{{}, "a?%s", {"c-printf 2[%s] @0 value string"}},
                      // Each percent sign looks at its own word.
                      ScanCase{{},
                               "/d%20e%20 y%20 z?%41 w%41",
                               {"qt-arg 11[%20] 20 value any", "qt-arg 22[%41] 41 value any"}}));

INSTANTIATE_TEST_SUITE_P(
    Enabled, Scan,
    ::testing::Values(
        ScanCase{{S::python_brace}, "{{name}}", {}}, ScanCase{{S::python_brace}, "${name}", {}},
        ScanCase{{S::lisp}, "~~a", {"lisp 1[~a] @0 value string"}},
        // An enabled syntax switches automatic detection, and so the URL rule, off.
        ScanCase{{S::qt_arg}, "/a%20", {"qt-arg 2[%20] 20 value any"}},
        // Keyless counters are per family and per call.
        ScanCase{{S::c_printf, S::python_brace},
                 "%s {} %s {}",
                 {"c-printf 0[%s] @0 value string", "python-brace 3[{}] @0 value any",
                  "c-printf 6[%s] @1 value string", "python-brace 9[{}] @1 value any"}},
        // Enabled syntaxes of one family are tried in the caller's order.
        ScanCase{{S::qt_arg, S::qt_plural}, "%1", {"qt-arg 0[%1] 1 value any"}},
        ScanCase{{S::qt_plural, S::qt_arg}, "%1", {"qt-plural 0[%1] 1 value any"}},
        // printf is tried before the Qt family at a percent sign.
        ScanCase{{S::qt_arg, S::c_printf}, "%1d", {"c-printf 0[%1d] @0 value integer"}},
        // Message Format 2, then Fluent, then message arguments, then brace fields.
        ScanCase{{S::python_brace, S::icu_message_format_1},
                 "{n, number}",
                 {"icu-message-format-1 0[{n, number}] n value number"}},
        ScanCase{{S::fluent, S::unicode_message_format_2},
                 "{$x}",
                 {"unicode-message-format-2 0[{$x}] x value any"}},
        ScanCase{
            {S::shell_parameter, S::ecmascript_template},
            "${a:-b} ${c}",
            {"shell-parameter 0[${a:-b}] a value any", "ecmascript-template 8[${c}] c value any"}},
        // Text inside a placeholder is never scanned again.
        ScanCase{
            {S::python_brace, S::c_printf}, "{0:%d}", {"python-brace 0[{0:%d}] 0 value number"}}));

PlaceholderOptions with_syntaxes(std::vector<PlaceholderSyntax> syntaxes) {
  PlaceholderOptions options;
  options.syntaxes = std::move(syntaxes);
  options.auto_detect = options.syntaxes.empty();
  return options;
}

TEST(ScanOptions, DisabledSyntaxIsNeverTried) {
  PlaceholderOptions options;
  options.disabled_syntaxes = {S::c_printf};
  EXPECT_EQ(detect_lines("%d %1", options), std::vector<std::string>{"3[%1] 1 value any"});

  // Disabled wins over enabled.
  options = with_syntaxes({S::c_printf, S::qt_arg});
  options.disabled_syntaxes = {S::c_printf};
  EXPECT_EQ(detect_lines("%d %1", options), std::vector<std::string>{"3[%1] 1 value any"});
}

TEST(ScanOptions, EnabledSyntaxesSwitchAutomaticDetectionOff) {
  EXPECT_EQ(detect_lines("{name} %s", with_syntaxes({S::c_printf})),
            std::vector<std::string>{"7[%s] @0 value string"});
}

TEST(ScanLimits, InputSize) {
  PlaceholderOptions options;
  options.max_input_bytes = 4;
  EXPECT_EQ(detect_lines("abcd", options), std::vector<std::string>{});
  EXPECT_EQ(detect_lines("abcde", options),
            std::vector<std::string>{"error: placeholder input is 5 bytes; limit is 4"});
}

TEST(ScanLimits, OccurrenceCount) {
  PlaceholderOptions options;
  options.max_occurrences = 1;
  EXPECT_EQ(detect_lines("%s", options), std::vector<std::string>{"0[%s] @0 value string"});
  EXPECT_EQ(detect_lines("%s %s", options),
            std::vector<std::string>{"error: placeholder occurrence limit 1 exceeded"});
}

TEST(ScanLimits, PlaceholderSizeAtRecording) {
  PlaceholderOptions options = with_syntaxes({S::c_printf});
  options.max_placeholder_bytes = 4;
  EXPECT_EQ(detect_lines("x %10d", options), std::vector<std::string>{"2[%10d] @0 value integer"});
  EXPECT_EQ(detect_lines("x %100d", options),
            std::vector<std::string>{"error: placeholder at byte 2 exceeds the 4-byte limit"});
}

TEST(ScanLimits, UnclosedBraceScansOnlyUpToTheLimit) {
  PlaceholderOptions options;
  options.max_placeholder_bytes = 8;
  // Ends before the limit is passed: simply no placeholder.
  EXPECT_EQ(detect_lines("ab {12345678", options), std::vector<std::string>{});
  EXPECT_EQ(detect_lines("ab {123456789", options),
            std::vector<std::string>{"error: placeholder at byte 3 exceeds the 8-byte limit"});
  // Counted from the brace of "${", not from the "$".
  EXPECT_EQ(detect_lines("${123456789", options),
            std::vector<std::string>{"error: placeholder at byte 1 exceeds the 8-byte limit"});
}

TEST(ScanLimits, MustacheTagLength) {
  PlaceholderOptions options;
  options.max_placeholder_bytes = 8;
  EXPECT_EQ(detect_lines("{{abcd}}", options),
            std::vector<std::string>{"0[{{abcd}}] abcd value any"});
  EXPECT_EQ(detect_lines("{{abcde}}", options),
            std::vector<std::string>{"error: placeholder at byte 0 exceeds the 8-byte limit"});
}

TEST(ScanLimits, Nesting) {
  PlaceholderOptions options = with_syntaxes({S::python_brace});
  options.max_nesting = 2;
  EXPECT_EQ(detect_lines("{0:{1}}", options), std::vector<std::string>{"0[{0:{1}}] 0 value any"});
  EXPECT_EQ(detect_lines("x {0:{1:{2}}}", options),
            std::vector<std::string>{"error: placeholder at byte 2 exceeds the nesting limit 2"});
  // Braces inside quotes do not nest.
  EXPECT_EQ(detect_lines("{0:'{{{'}", options),
            std::vector<std::string>{"0[{0:'{{{'}] 0 value any"});
}

TEST(ScanLimits, ErrorDiscardsEarlierOccurrences) {
  PlaceholderOptions options;
  options.max_placeholder_bytes = 4;
  EXPECT_EQ(detect_lines("%s {abcdefgh", options),
            std::vector<std::string>{"error: placeholder at byte 3 exceeds the 4-byte limit"});
}

// Openers without closers must not make the scan revisit the rest of the text. These run
// in well under a second when the scan is linear and take minutes when it is not.
TEST(ScanCost, HostileRepetitionsStayLinear) {
  const std::size_t repeats = 1 << 20;
  const auto repeated = [repeats](std::string_view unit) {
    std::string text;
    text.reserve(unit.size() * repeats);
    for (std::size_t i = 0; i < repeats; ++i) text += unit;
    return text;
  };
  const auto count = [](const std::string& text, PlaceholderOptions options) {
    options.max_placeholder_bytes = options.max_occurrences = 1 << 30;
    return detect_placeholders_in_text(text, options).size();
  };
  PlaceholderOptions automatic;
  EXPECT_EQ(count(repeated("{{"), automatic), 0u);
  // One long word: URL-like from its first byte on, or never.
  EXPECT_EQ(count("/" + repeated("a%41"), automatic), 0u);
  EXPECT_EQ(count(repeated("a%41"), automatic), repeats);
  // Only the last tag closes.
  EXPECT_EQ(count(repeated("{{a ") + "}}", with_syntaxes({S::mustache})), 1u);
  const auto named = with_syntaxes({S::python_percent, S::ruby_format, S::go_format});
  EXPECT_EQ(count(repeated("%(") + ")", named), 0u);
  EXPECT_EQ(count(repeated("%<%{%[") + "}>]", named), 0u);
}

// Fields whose every inner brace is escaped are rejected (a backslash is no key), and each
// inner brace then starts a scan to the same far closing brace. With the default limits.
TEST(ScanCost, RejectedFieldsAreNotRescannedFromEveryInnerBrace) {
  std::string block = "{";
  for (int i = 0; i < 30000; ++i) block += "\\{";
  block += "}";
  std::string text;
  for (int i = 0; i < 64; ++i) text += block;
  // Only the last brace of each block, right before its closer, is an empty field.
  EXPECT_EQ(detect_placeholders_in_text(text, PlaceholderOptions{}).size(), 64u);
}

TEST(ScanConcurrency, ParallelCallsGiveTheSameOccurrences) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "Copy %d of {name} to ${dir} ({{count}}) 100%25 ";
  const auto expected = detect_placeholders_in_text(text, PlaceholderOptions{});
  std::vector<std::thread> threads;
  std::atomic<int> mismatches = 0;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        if (detect_placeholders_in_text(text, PlaceholderOptions{}) != expected) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace pavix::placeholder::testing
