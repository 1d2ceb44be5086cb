// Bounds that every PO reader of the package applies alike, so that a catalogue one of them
// accepts the other accepts too.
#pragma once

#include <cstddef>

namespace pavix::po {

// Most distinct msgstr[n] indexes one entry may hold. Every index becomes a unit, and an
// index costs a plural category and a unit id; gettext languages use at most six forms.
inline constexpr std::size_t kMaxPluralForms = 1024;

}  // namespace pavix::po
