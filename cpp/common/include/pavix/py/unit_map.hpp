// The empty dict a document's unit map is built in. A dict of str keys alone keeps no hashes
// in its table: an insert that meets a taken slot reads the hash from that slot's key object,
// a cache miss per probe once the map outgrows the cache (a fifth of a large import's time).
// A non-str key put in and taken out turns the table into one that keeps each hash beside
// its key, and it stays so as the map grows. To its users the map is an ordinary dict.
#pragma once

#include <Python.h>

namespace pavix::py {

// A new reference, or nullptr with the error set.
inline PyObject* new_unit_map() {
  PyObject* map = PyDict_New();
  if (!map) return nullptr;
  if (PyDict_SetItem(map, Py_None, Py_None) < 0 || PyDict_DelItem(map, Py_None) < 0) {
    Py_DECREF(map);
    return nullptr;
  }
  return map;
}

}  // namespace pavix::py
