// Limits of the record engine.
#pragma once

#include <cstddef>

namespace pavix::record {

// Fields per record class: construction gathers its arguments in a fixed-size array on the
// stack, so no call allocates. Tables are written by us, never by callers.
inline constexpr std::size_t kMaxFields = 64;

// A record that handed a changeable value to a caller is looked at again once this many other
// records have done so since: by then a caller walking a document has let go of what it read
// (its walk reads a few values of a unit and moves on), and the record may leave the cycle
// collector again. The records waiting are a ring of this size.
inline constexpr std::size_t kHandedOutRecords = 32;

// How far that look goes: the containers and records nested inside one another (a unit's
// inline codes are five deep) and the objects looked at in all. A record holding more stays
// in the collector, so that no hand-out pays for a look through a huge value.
inline constexpr std::size_t kDeepestHandedOutLook = 8;
inline constexpr std::size_t kMostObjectsPerHandedOutLook = 4096;

}  // namespace pavix::record
