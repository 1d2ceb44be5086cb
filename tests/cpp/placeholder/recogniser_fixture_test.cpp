// The test every recogniser table runs: the rows are instantiated per family in the
// *_recognisers_test.cpp files.
#include <gtest/gtest.h>

#include "detection_harness.hpp"

namespace pavix::placeholder::testing {

TEST_P(Recogniser, Detects) {
  EXPECT_EQ(run(GetParam()), GetParam().expected) << GetParam().text;
}

}  // namespace pavix::placeholder::testing
