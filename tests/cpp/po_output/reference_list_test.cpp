// A unit's comma-separated reference text as entry references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "po_output/reference_list.hpp"

namespace pavix::po_output {
namespace {

struct ReferenceCase {
  std::string text;
  std::vector<PoReference> references;
};

class ReferenceSplitting : public testing::TestWithParam<ReferenceCase> {};

// Unlike parse_po_references, the part after the last colon need not be digits: "file.c:x" gives
// the line "x". A colon with nothing after it stays in the path.
TEST_P(ReferenceSplitting, PiecesCutAtTheLastColon) {
  EXPECT_EQ(parse_reference_list(GetParam().text), GetParam().references);
}

// In "d.c:3,e,f.c" the comma after the line number 3 separates, but the one in "e,f.c" belongs to
// the path. Pieces made of commas and spaces alone give no reference, while ":5" gives one with an
// empty path.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReferenceSplitting,
    testing::Values(ReferenceCase{"", {}}, ReferenceCase{" , ,", {}},
                    ReferenceCase{"a.c:1, b.c, :5", {{"a.c", "1"}, {"b.c", ""}, {"", "5"}}},
                    ReferenceCase{"a:b:7,src/a.c:", {{"a:b", "7"}, {"src/a.c:", ""}}},
                    // A comma inside a path stays; white space always separates.
                    ReferenceCase{"a,b.c:12, d.c:3,e,f.c",
                                  {{"a,b.c", "12"}, {"d.c", "3"}, {"e,f.c", ""}}},
                    ReferenceCase{"my file.c:x", {{"my", ""}, {"file.c", "x"}}}));

// There is no space between the references, so they are told apart only by the comma after each
// line number.
std::string many_references(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "a.c:" + std::to_string(i) + ",";
  return text;
}

// The limit counts references, not separators: after 65536 of them a further " , " is still
// accepted, and the 65537th reference is what raises the error.
TEST(ReferenceSplitting, LimitMetAtTheExtraReference) {
  EXPECT_EQ(parse_reference_list(many_references(65536) + " , ").size(), 65536u);
  try {
    parse_reference_list(many_references(65537));
    FAIL();
  } catch (const ValueError& error) {
    EXPECT_STREQ(error.what(), "PO entry exceeds the 65536-reference limit");
  }
}

}  // namespace
}  // namespace pavix::po_output
