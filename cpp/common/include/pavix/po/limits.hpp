// Bounds that every PO reader of the package applies alike, so that a catalogue one of them
// accepts the other accepts too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pavix::po {

// Most distinct msgstr[n] indexes one entry may hold. Every index becomes a unit, and an
// index costs a plural category and a unit id; gettext languages use at most six forms.
inline constexpr std::size_t kMaxPluralForms = 1024;

// The most forms a header's nplurals may count for the readers to give every form a unit,
// one a plural entry does not write read as an empty form: gettext's plural rules count at
// most 32. A header that counts more gives only the forms an entry writes.
inline constexpr std::uint32_t kMaxExpectedPluralForms = 32;

// Non-blank lines of one entry: bounds the pieces continuation lines add.
inline constexpr std::uint64_t kMaxEntryLines = 65536;

// Items of each list of one entry (flags, references, previous lines, extracted and
// translator comments): a line may add many items, so the line limit alone does not bound them.
inline constexpr std::size_t kMaxRepeatedFields = 65536;

}  // namespace pavix::po
