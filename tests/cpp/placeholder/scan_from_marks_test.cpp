// The scan a projection runs from where a reader saw a text's first opener: it finds what the
// scan from the first byte finds, and tells whether the text holds a token's opening, which it
// must see wherever the scan moves over a "{" (a "{{" passed whole, a placeholder's inside).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection_harness.hpp"
#include "placeholder/start_bytes.hpp"

namespace pavix::placeholder::testing {
namespace {

using S = PlaceholderSyntax;

// A text scanned with one syntax enabled, or automatically (the harness's rows, nothing
// expected: the whole scan is the oracle).
DetectionCase automatic(std::string text) {
  return {S::c_printf, std::move(text), {}, true};
}
DetectionCase with(S syntax, std::string text) {
  return {syntax, std::move(text), {}, false};
}

class ScanFromMark : public ::testing::TestWithParam<DetectionCase> {};

std::vector<std::string> lines_of(const std::vector<PlaceholderOccurrence>& found) {
  std::vector<std::string> lines;
  for (const auto& occurrence : found) lines.push_back(describe(occurrence));
  return lines;
}

TEST_P(ScanFromMark, FindsWhatTheWholeScanFindsAndSeesEveryTokenOpening) {
  const DetectionCase& row = GetParam();
  const PlaceholderOptions options = row.automatic ? options_for({}) : options_for({row.syntax});
  std::vector<PlaceholderOccurrence> whole;
  detect_placeholders_into(row.text, options, whole, DateDirectives::each_a_placeholder);
  ScannedText scanned;
  scan_placeholders_from(row.text, next_start_byte(row.text, 0), options, scanned,
                         DateDirectives::each_a_placeholder);
  EXPECT_EQ(lines_of(scanned.found), lines_of(whole));
  EXPECT_EQ(scanned.token_like, row.text.find("{PAVIX_P") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanFromMark,
    ::testing::Values(
        automatic(""), automatic("no opener"), automatic("{PAVIX_P1}"),
        automatic("%s then {PAVIX_P2}"), automatic("{PAVIX_P"), automatic("{PAVIX_"),
        automatic("é {x} {PAVIX_P1} %d"), automatic("{{PAVIX_P1}}"),
        // "{{" passed whole where no mustache syntax is tried: the second brace opens a token.
        with(S::c_printf, "a {{PAVIX_P1}} b"), with(S::c_printf, "{{{PAVIX_P1}"),
        with(S::python_brace, "x {{PAVIX_P9}} y"),
        // Inside a placeholder the scan moves over.
        with(S::python_brace, "{a{PAVIX_P1}}"), automatic("${x{PAVIX_P1}}"),
        automatic("%1$s{PAVIX_P3}"), with(S::c_printf, "100%% {PAVIX_P1}")));

TEST(ScanFromMark, AMarkSayingNoneScansNothing) {
  ScannedText scanned;
  scanned.token_like = true;
  scan_placeholders_from("%s {PAVIX_P1}", 13, options_for({}), scanned);
  EXPECT_TRUE(scanned.found.empty());
  EXPECT_FALSE(scanned.token_like);
}

TEST(ScanFromMark, TheInputLimitHoldsBeforeAnythingIsScanned) {
  PlaceholderOptions options = options_for({});
  options.max_input_bytes = 4;
  ScannedText scanned;
  EXPECT_EQ(error_of([&] { scan_placeholders_from("plain", 5, options, scanned); }),
            "placeholder input is 5 bytes; limit is 4");
}

}  // namespace
}  // namespace pavix::placeholder::testing
