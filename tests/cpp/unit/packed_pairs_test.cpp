// Packed extensions: what is packed unpacks equal and in order, one value is found where it
// lies, and a string cut short is never read past its end; names that units repeat are packed
// as their place in the process's table, from any thread, and the rest whole.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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
  // "input_format" (its place in the table of names), "json_i18n" (its size, its bytes).
  const std::size_t first_pair = 1 + 1 + 9;
  for (std::size_t cut : {std::size_t{1}, std::size_t{5}, first_pair - 1}) {
    EXPECT_TRUE(unpack_pairs(packed.substr(0, cut)).empty()) << cut;
    EXPECT_EQ(packed_pair_value(packed.substr(0, cut), "input_format"), std::nullopt) << cut;
  }
  const StringPairs cut_in_second = unpack_pairs(packed.substr(0, first_pair + 6));
  EXPECT_EQ(cut_in_second, StringPairs(kPairs.begin(), kPairs.begin() + 1));
  EXPECT_EQ(unpack_pairs(packed.substr(0, packed.size() - 1)),
            StringPairs(kPairs.begin(), kPairs.end() - 1));
}

TEST(PackedPairs, RepeatedNamesCostTheirPlaceAndLongOnesAreWrittenWhole) {
  const std::string long_name(kLongestPackedKey + 1, 'k');
  std::string packed;
  ASSERT_TRUE(pack_pairs_into({{"json_path", "x"}}, packed));
  EXPECT_EQ(packed.size(), 1u + 1u + 1u);
  ASSERT_TRUE(pack_pairs_into({{long_name, "x"}}, packed));
  EXPECT_EQ(packed.size(), 2u + long_name.size() + 1u + 1u);
  EXPECT_EQ(unpack_pairs(packed), (StringPairs{{long_name, "x"}}));
}

TEST(PackedPairs, NamesPastAFullTableArePackedWhole) {
  // More distinct names than the table holds, packed from several threads at once: each
  // unpacks as it was packed, whichever way its name was written.
  constexpr std::size_t kNames = kMostPackedKeys + 200;
  constexpr std::size_t kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::string packed;
      for (std::size_t i = t; i < kNames; i += kThreads) {
        const StringPairs pairs{{"name_" + std::to_string(i), std::to_string(i)},
                                {"json_path", "[\"" + std::to_string(i) + "\"]"}};
        if (!pack_pairs_into(pairs, packed) || unpack_pairs(packed) != pairs ||
            packed_pair_value(packed, "name_" + std::to_string(i)) != std::to_string(i))
          ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  std::string packed;
  ASSERT_TRUE(pack_pairs_into({{"name_" + std::to_string(kNames - 1), "late"}}, packed));
  EXPECT_EQ(unpack_pairs(packed), (StringPairs{{"name_" + std::to_string(kNames - 1), "late"}}));
}

}  // namespace
}  // namespace pavix::unit
