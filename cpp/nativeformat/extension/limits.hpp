// Bounds the native-format readers put on what a caller asks of them.
#pragma once

#include <cstdint>

#include "po/limits.hpp"

namespace pavix::nativeformat {

// Most units one read_batch call may ask for: a batch is built whole before it is handed out.
inline constexpr std::uint64_t kMaxBatchSize = 16384;

static_assert(kMaxBatchSize <= po::kMaxReserveUnits,
              "the PO reader reserves room for every batch it may be asked for");

}  // namespace pavix::nativeformat
