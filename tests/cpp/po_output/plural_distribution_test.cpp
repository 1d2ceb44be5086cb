// The forms of a catalogue msgfmt holds to every argument: those its plural expression gives
// to five or more of the counts 0 to 1000 (gettext's own rule); an expression that cannot be
// read holds every form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "po_output/plural_distribution.hpp"

namespace pavix::po_output {
namespace {

struct DistributionCase {
  std::string plural_forms;
  std::uint32_t nplurals;
  std::vector<bool> often;
};

class PluralDistribution : public ::testing::TestWithParam<DistributionCase> {};

// A Plural-Forms whose expression, always 0, has `parts` parts (numbers, n and operators).
std::string expression_of_parts(int parts) {
  // 0 * (n + ... + n) has 2 + 2 * terms - 1 parts; a "!" before the sum adds one.
  const int terms = (parts - 1) / 2;
  std::string sum = "n";
  for (int i = 1; i < terms; ++i) sum += "+n";
  return "nplurals=2; plural=0*" + std::string(parts % 2 == 0 ? "!" : "") + "(" + sum + ");";
}

TEST_P(PluralDistribution, FormsOfManyCounts) {
  EXPECT_EQ(often_plural_forms(GetParam().plural_forms, GetParam().nplurals), GetParam().often);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PluralDistribution,
    ::testing::Values(
        DistributionCase{"nplurals=1; plural=0;", 1, {true}},
        DistributionCase{"nplurals=2; plural=(n != 1);", 2, {false, true}},
        DistributionCase{"nplurals=2; plural=n>1", 2, {false, true}},  // no final ";"
        DistributionCase{"nplurals=2; plural=!(n == 1);", 2, {false, true}},
        // "one" of the Slavic languages stands for 1, 21, 31, ...
        DistributionCase{"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                         "(n%100<10 || n%100>=20) ? 1 : 2);",
                         3,
                         {true, true, true}},
        DistributionCase{"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && "
                         "n%100<=10 ? 3 : n%100>=11 ? 4 : 5;",
                         6,
                         {false, false, false, true, true, true}},
        // Four counts make no such form, five do; the counts end at 1000.
        DistributionCase{"nplurals=2; plural=(n<4 ? 0 : 1);", 2, {false, true}},
        DistributionCase{"nplurals=2; plural=(n<5 ? 0 : 1);", 2, {true, true}},
        DistributionCase{"nplurals=2; plural=(n>996 ? 0 : 1);", 2, {false, true}},
        // A form no count reaches, and arithmetic in unsigned 64 bits.
        DistributionCase{"nplurals=3; plural=n==1 ? 0 : 1;", 3, {false, true, false}},
        DistributionCase{"nplurals=2; plural=(n - 2 < 5) ? 0 : 1;", 2, {true, true}},
        // Unreadable, dividing by zero, or giving a form past the count: every form.
        DistributionCase{"nplurals=2; plural=n +;", 2, {true, true}},
        DistributionCase{"nplurals=2;", 2, {true, true}},
        DistributionCase{"nplurals=2; plural=n % (n - n);", 2, {true, true}},
        DistributionCase{"nplurals=2; plural=n;", 2, {true, true}},
        DistributionCase{"nplurals=0; plural=0;", 0, {}},
        // An expression of 512 parts is read; one of 513 is not.
        DistributionCase{expression_of_parts(512), 2, {true, false}},
        DistributionCase{expression_of_parts(513), 2, {true, true}}));

}  // namespace
}  // namespace pavix::po_output
