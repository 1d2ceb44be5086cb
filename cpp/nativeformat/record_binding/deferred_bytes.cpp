#include "record_binding/deferred_bytes.hpp"

#include <nanobind/nanobind.h>

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"

namespace pavix::nativeformat {
namespace {

struct HeldBytes {
  record::DeferredValue head;
  bool keeps_surrogates;
  Py_ssize_t size;
  char bytes[1];

  std::string_view packed() const { return {bytes, static_cast<std::size_t>(size)}; }
};

void held_bytes_dealloc(PyObject* self) {
  PyObject_Free(self);
}

PyTypeObject g_held_bytes_type = [] {
  PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
  type.tp_name = "pavix._DeferredBytes";
  type.tp_basicsize = sizeof(HeldBytes);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_dealloc = held_bytes_dealloc;
  return type;
}();

// Whether `packed` may hold a lone surrogate, encoded as UTF-8 encodes any other code point
// (ED A0..BF); a number of a packed form may look like one too, which only costs the value
// being made.
bool may_hold_surrogates(std::string_view packed) {
  for (std::size_t at = packed.find('\xED'); at != std::string_view::npos;
       at = packed.find('\xED', at + 1)) {
    if (at + 1 < packed.size() && (static_cast<unsigned char>(packed[at + 1]) & 0xE0) == 0xA0)
      return true;
  }
  return false;
}

}  // namespace

PyObject* new_deferred_bytes(const DataModelClasses& classes, std::string_view bytes,
                             PyObject* (*made_by)(PyObject*)) {
  if (!(g_held_bytes_type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&g_held_bytes_type) < 0)
    pavix::py::throw_pending();
  void* memory = PyObject_Malloc(offsetof(HeldBytes, bytes) + bytes.size());
  if (!memory) throw std::bad_alloc();
  auto* made = reinterpret_cast<HeldBytes*>(
      PyObject_Init(static_cast<PyObject*>(memory), &g_held_bytes_type));
  made->head.make = made_by;
  made->keeps_surrogates = classes.keeps_surrogates();
  made->size = static_cast<Py_ssize_t>(bytes.size());
  std::memcpy(made->bytes, bytes.data(), bytes.size());
  return reinterpret_cast<PyObject*>(made);
}

// Values of this copy of the binding only: the other extension's copy makes them with its own
// kinds' functions (and its own tables, which packed codes index), and they are read there.
std::optional<std::string_view> bytes_of(PyObject* value, PyObject* (*made_by)(PyObject*)) {
  if (Py_TYPE(value) != &g_held_bytes_type) return std::nullopt;
  const auto* held = reinterpret_cast<const HeldBytes*>(value);
  if (held->head.make != made_by) return std::nullopt;
  if (held->keeps_surrogates && may_hold_surrogates(held->packed())) return std::nullopt;
  return held->packed();
}

namespace {

// A buffer kept for the next value up to this size (a huge value does not leave it behind).
constexpr std::size_t kKeptPackingBytes = 64 * 1024;

thread_local std::string t_packing;

}  // namespace

std::string& packing_buffer() {
  return t_packing;
}

void trim_packing_buffer() {
  if (t_packing.capacity() > kKeptPackingBytes) std::string().swap(t_packing);
}

PyObject* make_from_bytes(PyObject* self, MakeFromBytes make) {
  try {
    const auto* held = reinterpret_cast<const HeldBytes*>(self);
    DataModelClasses classes = load_data_classes();
    if (held->keeps_surrogates) classes.keep_surrogates();
    return make(classes, held->packed());
  } catch (nanobind::python_error& error) {
    error.restore();
  } catch (const std::exception& error) {
    // Whatever failed, the deferred value reports a RuntimeError with its text.
    py::set_python_error(RuntimeError(error.what()));
  }
  return nullptr;
}

}  // namespace pavix::nativeformat
