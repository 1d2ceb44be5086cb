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

struct MarkCase {
  std::vector<PlaceholderSyntax> syntaxes;  // empty: automatic detection
  std::string text;
};

void PrintTo(const MarkCase& row, std::ostream* out) {
  *out << '"' << row.text << '"';
}

class ScanFromMark : public ::testing::TestWithParam<MarkCase> {};

std::vector<std::string> lines_of(const std::vector<PlaceholderOccurrence>& found) {
  std::vector<std::string> lines;
  for (const auto& occurrence : found) lines.push_back(describe(occurrence));
  return lines;
}

TEST_P(ScanFromMark, FindsWhatTheWholeScanFindsAndSeesEveryTokenOpening) {
  PlaceholderOptions options;
  options.syntaxes = GetParam().syntaxes;
  options.auto_detect = options.syntaxes.empty();
  const std::string& text = GetParam().text;
  std::vector<PlaceholderOccurrence> whole;
  detect_placeholders_into(text, options, whole, DateDirectives::each_a_placeholder);
  ScannedText scanned;
  scan_placeholders_from(text, next_start_byte(text, 0), options, scanned,
                         DateDirectives::each_a_placeholder);
  EXPECT_EQ(lines_of(scanned.found), lines_of(whole));
  EXPECT_EQ(scanned.token_like, text.find("{PAVIX_P") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScanFromMark,
    ::testing::Values(
        MarkCase{{}, ""}, MarkCase{{}, "no opener"}, MarkCase{{}, "{PAVIX_P1}"},
        MarkCase{{}, "%s then {PAVIX_P2}"}, MarkCase{{}, "{PAVIX_P"}, MarkCase{{}, "{PAVIX_"},
        MarkCase{{}, "é {x} {PAVIX_P1} %d"}, MarkCase{{}, "{{PAVIX_P1}}"},
        // "{{" passed whole where no mustache syntax is tried: the second brace opens a token.
        MarkCase{{S::c_printf}, "a {{PAVIX_P1}} b"}, MarkCase{{S::c_printf}, "{{{PAVIX_P1}"},
        MarkCase{{S::python_brace}, "x {{PAVIX_P9}} y"},
        // Inside a placeholder the scan moves over.
        MarkCase{{S::python_brace}, "{a{PAVIX_P1}}"}, MarkCase{{}, "${x{PAVIX_P1}}"},
        MarkCase{{}, "%1$s{PAVIX_P3}"}, MarkCase{{S::c_printf}, "100%% {PAVIX_P1}"}));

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
