/*
 * Checks how units are gathered into progress reports: add counts units and returns true once a
 * report is due, and take hands over the pending count and starts afresh. A report needs enough
 * units for a clock reading, an elapsed interval and something pending.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "import_assembly/progress_pacer.hpp"

using pavix::import_assembly::ProgressPacer;

TEST(ProgressPacer, ReportsOnlyAfterTheIntervalAndOnlyAtClockReadings) {
  ProgressPacer pacer(std::chrono::milliseconds(0), 4);
  EXPECT_FALSE(pacer.add(1));
  EXPECT_FALSE(pacer.add(2));
  EXPECT_TRUE(pacer.add(1));  // the fourth unit reads the clock; no interval to wait for
  EXPECT_EQ(pacer.take(), 4u);
  EXPECT_EQ(pacer.pending(), 0u);
}

TEST(ProgressPacer, HoldsUnitsBackWhileTheIntervalRuns) {
  ProgressPacer pacer(std::chrono::hours(1), 1);
  // The clock is read for each unit here, so the hour-long interval alone holds the report back.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(pacer.add(1));
  EXPECT_EQ(pacer.pending(), 1000u);
  EXPECT_EQ(pacer.take(), 1000u);
}

TEST(ProgressPacer, ReportsAgainOnceTheIntervalHasPassed) {
  ProgressPacer pacer(std::chrono::milliseconds(20), 1);
  EXPECT_FALSE(pacer.add(5));
  // Sleeping 30 ms outlasts the 20 ms interval.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(pacer.add(1));
  EXPECT_EQ(pacer.take(), 6u);
  EXPECT_FALSE(pacer.add(1));  // the interval starts again at the report
}

TEST(ProgressPacer, NothingPendingIsNeverDue) {
  ProgressPacer pacer(std::chrono::milliseconds(0), 1);
  EXPECT_FALSE(pacer.add(0));
  EXPECT_EQ(pacer.take(), 0u);
}
