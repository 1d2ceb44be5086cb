// Bounds of the TMX and XLIFF record reader. The XML-level bounds (text, depth, tags,
// attributes) are in xml/limits.hpp.
#pragma once

#include <cstddef>

namespace pavix::tmx_xliff {

// Estimated bytes of records in one batch: keeps a batch's interpreter objects to a few tens
// of megabytes however large the units are. One record alone may exceed it.
inline constexpr std::size_t kBatchByteBudget = 16777216;

// Raw bytes of one complex unit handed out as a fragment (held in memory twice: as read and
// as wrapped); exactly this many are accepted.
inline constexpr std::size_t kMaxComplexUnitBytes = 67108864;

// Records reserved up front per batch, whatever batch size is asked for: most files fit in
// one reservation (growing the batch moves every record read so far), and the pages of the
// part a batch does not fill are never touched.
inline constexpr std::size_t kBatchReserve = 4096;

}  // namespace pavix::tmx_xliff
