// The answer of the registry when a key is registered.
#pragma once

#include <cstdint>

namespace pavix::unit_ids {

struct Registration {
  bool already_present = false;    // the key was there before; nothing changed
  std::uint64_t stored_value = 0;  // the value kept for the key (the given one when inserted)

  friend bool operator==(const Registration&, const Registration&) = default;
};

}  // namespace pavix::unit_ids
