// The two text forms the translation memory writes: COPY text values and the normal form of a
// canonical match text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "db/copy_text.hpp"
#include "db/match_text.hpp"

namespace {

// Drives two text functions with tables of input and expected output. append_copy_value adds an
// escaped value to a string the caller owns and reports whether it could; normalize_canonical_text
// returns a new text. The tables mix plain, empty and multibyte input with the bytes that each
// function treats specially.
struct CopyCase {
  std::string_view input;
  std::string_view written;
};

class CopyValue : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyValue, EscapesTheFourSpecialBytes) {
  // The existing content shows that the value is appended and that the text before it is left
  // alone.
  std::string out = "prefix|";
  ASSERT_TRUE(pavix::db::append_copy_value(out, GetParam().input));
  EXPECT_EQ(out, "prefix|" + std::string(GetParam().written));
}

// A bare \N means NULL in COPY text, so a value that really is \N must have its backslash doubled.
// Multibyte UTF-8 passes through unchanged, including the line separator U+2028.
INSTANTIATE_TEST_SUITE_P(Cases, CopyValue,
                         testing::Values(CopyCase{"", ""}, CopyCase{"plain", "plain"},
                                         CopyCase{"a\tb", "a\\tb"},
                                         CopyCase{"a\nb\rc", "a\\nb\\rc"},
                                         CopyCase{"back\\slash", "back\\\\slash"},
                                         CopyCase{"\\N", "\\\\N"},
                                         CopyCase{"\xc3\xa9\xe2\x80\xa8", "\xc3\xa9\xe2\x80\xa8"}));

TEST(CopyValue, RefusesNulAndAppendsNothing) {
  std::string out = "kept";
  // The explicit length keeps the NUL and the byte after it in the view; a plain literal would
  // stop at "a".
  EXPECT_FALSE(pavix::db::append_copy_value(out, std::string_view("a\0b", 3)));
  EXPECT_EQ(out, "kept");
}

struct NormalCase {
  std::string_view input;
  std::string_view normal;
};

class CanonicalNormalForm : public testing::TestWithParam<NormalCase> {};

TEST_P(CanonicalNormalForm, FoldsCaseCollapsesSpaceKeepsMarkers) {
  EXPECT_EQ(pavix::db::normalize_canonical_text(GetParam().input), GetParam().normal);
}

// Full case folding turns the sharp s into "ss", so the result can be longer in characters than
// the input. White space at the ends goes, but single spaces beside a U+001F marker stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalNormalForm,
    testing::Values(NormalCase{"", ""}, NormalCase{" \t\n ", ""},
                    NormalCase{"  Hello\t\tWORLD \n", "hello world"},
                    NormalCase{"Stra\xc3\x9f"
                               "e",
                               "strasse"},
                    // U+00A0 and U+3000 are white space; U+001F is not collapsed.
                    NormalCase{"a\xc2\xa0\xe3\x80\x80"
                               "b",
                               "a b"},
                    NormalCase{"\x1f"
                               "A \x1f\x1f B\x1f",
                               "\x1f"
                               "a \x1f\x1f b\x1f"},
                    NormalCase{"x \x1f y", "x \x1f y"}));

}  // namespace
