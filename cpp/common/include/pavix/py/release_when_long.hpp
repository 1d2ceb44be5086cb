// Running an engine call without the interpreter lock only when its input is long enough to
// be worth it: for a few dozen bytes, handing the lock over and taking it back costs more than
// the work, and a call that keeps the lock is as safe.
#pragma once

#include <cstddef>
#include <utility>

#include "pavix/py/release.hpp"

namespace pavix::py {

// Inputs from this many bytes on are worked on without the lock.
inline constexpr std::size_t kReleaseFromBytes = 4096;

// `engine_call` as run_released runs it when `input_bytes` reaches kReleaseFromBytes, else
// with the lock held. Either way its exceptions propagate to the translation layer.
template <class EngineCall>
decltype(auto) run_released_when_long(std::size_t input_bytes, EngineCall&& engine_call) {
  if (input_bytes < kReleaseFromBytes) return std::forward<EngineCall>(engine_call)();
  return run_released(std::forward<EngineCall>(engine_call));
}

}  // namespace pavix::py
