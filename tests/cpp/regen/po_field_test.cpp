// The value of a PO directive as regeneration reads it: literals joined, decoded by the
// shared codec, and the pieces that are no literal refused.
#include "regen/po_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/errors.hpp"

namespace pavix::regen {
namespace {

struct Case {
  std::vector<std::string_view> pieces;
  std::string value;
};

TEST(PoFieldValue, JoinsAndDecodesLiterals) {
  const std::vector<Case> cases = {
      {{}, ""},
      {{R"("")"}, ""},
      {{R"("a\n")", R"("b")"}, "a\nb"},
      {{R"("x" "y")"}, "xy"},
      {{R"("x" # comment)"}, "x"},
      {{R"("\303\251\t\"q\"")"}, "\xc3\xa9\t\"q\""},
  };
  for (const Case& c : cases) EXPECT_EQ(po_field_value(c.pieces), c.value);
}

TEST(PoFieldValue, RefusesWhatIsNoLiteral) {
  for (std::string_view piece : {R"("open)", "bare", R"("x" y)", "# only", R"("\x")"}) {
    const std::vector<std::string_view> pieces = {piece};
    EXPECT_THROW(po_field_value(pieces), ValueError) << piece;
  }
}

}  // namespace
}  // namespace pavix::regen
