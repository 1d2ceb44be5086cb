// The cancellation test of a regeneration run as native rewriters call it: the run's event
// handed to pavix.io.atomic.raise_if_cancelled, which raises once the event is set.
#pragma once

#include <nanobind/nanobind.h>

#include <functional>

namespace pavix::regen {

// No event, no test. Make and call it with the interpreter lock held.
inline std::function<void()> cancellation_poll(nanobind::handle cancellation) {
  if (cancellation.is_none()) return [] {};
  nanobind::object raise_if_cancelled =
      nanobind::module_::import_("pavix.io.atomic").attr("raise_if_cancelled");
  nanobind::object event = nanobind::borrow(cancellation);
  return [raise_if_cancelled, event] { raise_if_cancelled(event); };
}

}  // namespace pavix::regen
