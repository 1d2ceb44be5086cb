// The calls one copy of the record engine hands the others.
#pragma once

#include "record/layout.hpp"

namespace pavix::record::detail {

// What the capsule hands to other copies of the engine. Every copy comes from this source
// in the same build, so the layout is shared; `size` guards against a stale extension.
struct EngineCalls {
  size_t size;
  bool (*positions)(PyTypeObject*, const char*, const char* const*, size_t, uint8_t*, uint32_t*);
  PyObject* (*build)(PyTypeObject*, const uint8_t*, size_t, uint32_t, PyObject* const*, uint32_t,
                     uint32_t, uint32_t);
  PyObject** (*slots)(PyObject*);
  bool (*is_record_type)(PyTypeObject*);
  // Where this copy holds the class `module.name` it built last; null when it has built none.
  PyObject* const* (*built_class)(const char*, const char*);
  void (*count_as_read)(PyObject*);
};

constexpr const char* kRecordsModule = "pavix.pavixcore.records";
constexpr const char* kCapsuleName = "pavix.pavixcore.records._engine";

PyObject* const* kept_class(const char* module, const char* name);

extern const EngineCalls kLocalCalls;

}  // namespace pavix::record::detail
