// Packed extensions: what is packed unpacks equal and in order, one value is found where it
// lies, and a string cut short is never read past its end.
#include <gtest/gtest.h>

#include <string>

#include "unit/packed_pairs.hpp"

namespace pavix::unit {
namespace {

const StringPairs kPairs = {
    {"input_format", "json_i18n"},
    {"json_path", "[\"a\", \"b.c\"]"},
    {"", ""},
    {"repeated", "first"},
    {"repeated", "second"},
    {"nul", std::string("a\0b", 3)},
};

TEST(PackedPairs, UnpackEqualInOrder) {
  std::string packed = "left over";
  ASSERT_TRUE(pack_pairs_into(kPairs, packed));
  EXPECT_EQ(unpack_pairs(packed), kPairs);
  ASSERT_TRUE(pack_pairs_into({}, packed));
  EXPECT_TRUE(packed.empty());
  EXPECT_TRUE(unpack_pairs(packed).empty());
}

TEST(PackedPairs, FindTheFirstValueOfAKey) {
  std::string packed;
  ASSERT_TRUE(pack_pairs_into(kPairs, packed));
  EXPECT_EQ(packed_pair_value(packed, "json_path"), "[\"a\", \"b.c\"]");
  EXPECT_EQ(packed_pair_value(packed, "repeated"), "first");
  EXPECT_EQ(packed_pair_value(packed, ""), "");
  EXPECT_EQ(packed_pair_value(packed, "absent"), std::nullopt);
  // A value equal to a key is no key.
  EXPECT_EQ(packed_pair_value(packed, "json_i18n"), std::nullopt);
}

TEST(PackedPairs, AStringCutShortGivesTheWholePairsBeforeTheCut) {
  std::string packed;
  ASSERT_TRUE(pack_pairs_into(kPairs, packed));
  const std::size_t first_pair = 4 + 12 + 4 + 9;  // "input_format", "json_i18n"
  for (std::size_t cut : {std::size_t{1}, std::size_t{5}, first_pair - 1}) {
    EXPECT_TRUE(unpack_pairs(packed.substr(0, cut)).empty()) << cut;
    EXPECT_EQ(packed_pair_value(packed.substr(0, cut), "input_format"), std::nullopt) << cut;
  }
  const StringPairs cut_in_second = unpack_pairs(packed.substr(0, first_pair + 6));
  EXPECT_EQ(cut_in_second, StringPairs(kPairs.begin(), kPairs.begin() + 1));
  EXPECT_EQ(unpack_pairs(packed.substr(0, packed.size() - 1)),
            StringPairs(kPairs.begin(), kPairs.end() - 1));
}

}  // namespace
}  // namespace pavix::unit
