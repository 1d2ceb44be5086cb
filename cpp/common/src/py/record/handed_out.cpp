#include "record/handed_out.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "limits.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "record/cycle_collector.hpp"

namespace pavix::record::detail {
namespace {

// The records waiting to be looked at again, oldest first, in a ring. Each is a borrowed
// reference: a record leaves the ring when it is freed (forget_handed_out).
std::array<PyObject*, kHandedOutRecords> g_waiting{};
size_t g_first = 0;
size_t g_count = 0;

// What a record holds, looked through for anything that could take part in a cycle. A
// changeable value counts as out of reach only while its holder alone holds it: nobody can
// then reach it but through the engine, which gives the record back to the collector first
// (rejoin, note_stored). Such a value is a record's container or a record; a container
// inside a container never leaves, since a caller reaching the outer one reaches the inner
// one without the engine, and a list never rejoins by itself.
// Nothing here runs interpreter code or changes a reference count.
class Closure {
 public:
  // Whether no field of `record` can take part in a cycle.
  bool fields_out_of_reach(PyObject* record, size_t depth) {
    const RecordMeta* meta = meta_of(Py_TYPE(record));
    PyObject** slots = slots_of(record);
    for (size_t i = 0; i < meta->fields.size(); ++i) {
      PyObject* value = slots[i];
      if (!value || is_deferred(record, i) || is_shared(record, i)) continue;
      if (cannot_cycle(meta->fields[i], value)) continue;
      if (!field_value_out_of_reach(value, depth + 1)) return false;
    }
    keep_if_tracked(record);
    return true;
  }

  // Takes everything looked through out of the collector.
  void let_out() {
    for (PyObject* object : tracked_) PyObject_GC_UnTrack(object);
  }

  // The list of what a look found tracked is kept from one look to the next (under the
  // interpreter's lock, and a look runs no interpreter code), so a look allocates nothing.
  ~Closure() { tracked_.clear(); }

 private:
  // A list, dict or record of the package held by the record alone, with nothing in it that
  // can take part in a cycle.
  bool field_value_out_of_reach(PyObject* value, size_t depth) {
    if (!within_bounds(depth) || Py_REFCNT(value) != 1) return false;
    if (is_record_type(Py_TYPE(value)))
      return left_out_whole(value) || fields_out_of_reach(value, depth);
    if (PyList_CheckExact(value)) {
      for (Py_ssize_t i = 0; i < PyList_GET_SIZE(value); ++i)
        if (!item_out_of_reach(PyList_GET_ITEM(value, i), depth)) return false;
    } else if (PyDict_CheckExact(value)) {
      Py_ssize_t position = 0;
      PyObject *key = nullptr, *item = nullptr;
      while (PyDict_Next(value, &position, &key, &item))
        if (PyObject_IS_GC(key) || !item_out_of_reach(item, depth)) return false;
    } else {
      return false;
    }
    keep_if_tracked(value);
    return true;
  }

  // An item of a container: what the interpreter itself counts as out of reach (a value that
  // holds no references, an untracked tuple), an untracked record of a sealed class, or a
  // record of the package held by the container alone, with its fields out of reach.
  bool item_out_of_reach(PyObject* item, size_t depth) {
    if (!within_bounds(depth)) return false;
    if (!PyObject_IS_GC(item)) return true;
    if (PyTuple_CheckExact(item) && !PyObject_GC_IsTracked(item)) return true;
    if (is_sealed_untracked(item)) return true;
    return is_record_type(Py_TYPE(item)) && Py_REFCNT(item) == 1 &&
           (left_out_whole(item) || fields_out_of_reach(item, depth + 1));
  }

  // A record of the package out of the collector, held by its holder alone, was left out
  // with what it holds (built so, or let out by a look), and nothing of it has reached a
  // caller since: every road to what it holds would have put it back first. It is out of
  // reach without a look through it (a walk's tag records, each read once, are never looked
  // through again).
  static bool left_out_whole(PyObject* record) { return !PyObject_GC_IsTracked(record); }

  // Every value and item looked at counts, plain ones too: a look never goes through a
  // whole large container.
  bool within_bounds(size_t depth) {
    return depth <= kDeepestHandedOutLook && ++looked_ <= kMostObjectsPerHandedOutLook;
  }

  void keep_if_tracked(PyObject* object) {
    if (PyObject_GC_IsTracked(object)) tracked_.push_back(object);
  }

  static inline std::vector<PyObject*> kept_;
  std::vector<PyObject*>& tracked_ = kept_;
  size_t looked_ = 0;
};

// Lets `record` and what it holds out of the collector when none of it can take part in a
// cycle. The record itself may be held by anyone: whatever changes it or reaches what it
// holds goes through the engine, which gives it back to the collector.
void look_again(PyObject* record) {
  if (!PyObject_GC_IsTracked(record)) return;
  Closure closure;
  if (closure.fields_out_of_reach(record, 0)) closure.let_out();
}

}  // namespace

void note_handed_out(PyObject* self) {
  if (has_state(self, kAwaitingLook) || !is_record_type(Py_TYPE(self))) return;
  if (g_count == g_waiting.size()) {
    PyObject* oldest = g_waiting[g_first];
    g_first = (g_first + 1) % g_waiting.size();
    --g_count;
    set_state(oldest, kAwaitingLook, false);
    look_again(oldest);
  }
  g_waiting[(g_first + g_count) % g_waiting.size()] = self;
  ++g_count;
  set_state(self, kAwaitingLook, true);
}

void forget_handed_out(PyObject* self) {
  if (!has_state(self, kAwaitingLook)) return;
  set_state(self, kAwaitingLook, false);
  // The later records move up by one, in their order.
  size_t at = 0;
  while (at < g_count && g_waiting[(g_first + at) % g_waiting.size()] != self) ++at;
  for (; at + 1 < g_count; ++at)
    g_waiting[(g_first + at) % g_waiting.size()] = g_waiting[(g_first + at + 1) % g_waiting.size()];
  if (at < g_count) --g_count;
}

}  // namespace pavix::record::detail
