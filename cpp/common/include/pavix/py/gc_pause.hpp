// Pausing the interpreter's cycle collector while binding code builds a large batch of
// objects. Each allocation of a tracked object can start a collection that walks the batch
// built so far, which makes building n records cost more than n times one; the objects a
// batch is made of (records of texts, numbers and enumeration members) form no cycles, so
// nothing is lost by collecting only afterwards.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include "pavix/py/checked.hpp"

namespace pavix::py {

// Pauses collection for its lifetime (with the GIL held), then restores what was set before:
// a caller that had switched the collector off keeps it off.
class GcPause {
 public:
  GcPause() : was_enabled_(PyGC_Disable()) {}
  ~GcPause() {
    if (was_enabled_ == 1) PyGC_Enable();
  }
  GcPause(const GcPause&) = delete;
  GcPause& operator=(const GcPause&) = delete;

 private:
  int was_enabled_;
};

// For a call whose results the caller keeps (an eager import), once it has succeeded: moves
// every object the collector tracks into its oldest generation, as gc.freeze() followed by
// gc.unfreeze() does, in constant time. The objects made while collection was paused are
// otherwise all young, and the first allocation after the call would walk the whole
// document to find them alive. Objects a program froze itself stay frozen: with any frozen,
// nothing moves. With the GIL held and the collector still paused; throws
// nanobind::python_error if the collector module fails.
void settle_kept_objects();

}  // namespace pavix::py
