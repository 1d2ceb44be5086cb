// Running engine code without the interpreter lock: the one way bindings enter an engine
// call that can take long.
#pragma once

#include <nanobind/nanobind.h>

#include <utility>

namespace pavix::py {

// Runs `engine_call` (plain C++ on plain C++ values, touching no interpreter object) with the
// GIL released and returns its result. An exception the engine throws (the common error
// types of pavix/common/errors.hpp) propagates after the lock is taken again, so the
// extension's error translation renders it; nothing is rendered while the lock is released.
template <class EngineCall>
decltype(auto) run_released(EngineCall&& engine_call) {
  nanobind::gil_scoped_release released;
  return std::forward<EngineCall>(engine_call)();
}

}  // namespace pavix::py
