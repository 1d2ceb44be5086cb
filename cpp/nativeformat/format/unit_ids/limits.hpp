// Limits of the unit-id registry. Ids come from untrusted files, so every size the registry
// derives from them is bounded here, each with the reason for its value.
#pragma once

#include <cstdint>

namespace pavix::unit_ids {

// Keys held in memory before the registry moves to its temporary files: a catalogue of
// ordinary size never touches the disk.
inline constexpr std::uint64_t kMaxMemoryKeys = 16384;

// Total key bytes held in memory before the move: a few enormous ids must not pin memory
// either.
inline constexpr std::uint64_t kMaxMemoryKeyBytes = 2097152;

// The smallest slot table on disk (32 KiB), so a spill caused by one huge key stays small.
inline constexpr std::uint64_t kMinSlotCount = 1024;

// Bytes of one slot: hash, key offset, key length + 1, value (native-endian 64-bit words).
inline constexpr std::uint64_t kSlotBytes = 32;

// Slot indexes stay below this, so every slot offset fits in a signed 64-bit file offset.
inline constexpr std::uint64_t kSlotIndexBound = std::uint64_t{1} << 59;

// From this many entries on, a spill reserves room for eight times as many keys, so a
// registry that is clearly growing does not pay for many early doublings.
inline constexpr std::uint64_t kSpillHeadroomThreshold = 4096;
inline constexpr std::uint64_t kSpillHeadroomFactor = 8;

// Appends to the key file go through a buffer of this size: one system call per 64 KiB.
inline constexpr std::uint64_t kKeyWriteBufferBytes = 65536;

// Stored keys are read back for comparison in blocks of this size, so comparing a long key
// never needs memory proportional to its length.
inline constexpr std::uint64_t kKeyCompareBlockBytes = 8192;

// The slot file is read and written through a cache of this many 4 KiB pages (8 MiB at most,
// allocated as touched). Batches and growth walk the file in order, so a small cache serves
// them; random lookups in a large table miss any cache of bounded size anyway.
inline constexpr std::uint64_t kSlotPageBytes = 4096;
inline constexpr std::uint64_t kSlotCachePages = 2048;

// New entries wait in memory (with an index over them) until this many have gathered, then
// go to the slot file in one pass ordered by slot: the pass touches each slot page once in
// file order instead of one random page per id, and a larger batch means fewer passes over
// a large file. 32 MiB of entries plus a 16 MiB index at most; the index starts small and
// doubles with the batch, so a registry that has just spilled does not pay for the largest.
inline constexpr std::uint64_t kPendingEntries = 1048576;
inline constexpr std::uint64_t kPendingIndexSlots = 2097152;
inline constexpr std::uint64_t kMinPendingIndexSlots = 4096;

// Every key of the disk table is also noted in a filter (blocks of 512 bits, six bits per
// key), so a lookup of an absent id rarely reads the slot file. It has one block per 32
// slots (about 23 bits per key at the highest load), rebuilt as the table doubles, up to a
// fixed 16 MiB: past that it only grows less selective with the count; memory stays flat.
// Sized with the table, it stays in the processor's cache while the table is small.
inline constexpr std::uint64_t kFilterBlocks = 262144;
inline constexpr std::uint64_t kSlotsPerFilterBlock = 32;
inline constexpr int kFilterBitsPerKey = 6;

// Growth reads the old slot file in blocks of this size.
inline constexpr std::uint64_t kGrowthReadBytes = 65536;

// Suffix counters stop here: the next value would not fit a signed 64-bit integer.
inline constexpr std::uint64_t kMaxSuffixCounter = 9223372036854775807ULL;

}  // namespace pavix::unit_ids
