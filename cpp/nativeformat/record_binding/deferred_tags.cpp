#include "record_binding/deferred_tags.hpp"

#include <nanobind/nanobind.h>

#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/record.hpp"
#include "record_binding/record_building.hpp"
#include "unit/packed_tags.hpp"
#include "unit/packed_tags_view.hpp"

namespace pavix::nativeformat {
namespace {

struct PackedCodes {
  record::DeferredValue head;
  bool keeps_surrogates;
  Py_ssize_t size;
  char bytes[1];

  std::string_view packed() const { return {bytes, static_cast<std::size_t>(size)}; }
};

void packed_codes_dealloc(PyObject* self) {
  PyObject_Free(self);
}

PyTypeObject g_packed_codes_type = [] {
  PyTypeObject type{PyVarObject_HEAD_INIT(nullptr, 0)};
  type.tp_name = "pavix._PackedInlineCodes";
  type.tp_basicsize = sizeof(PackedCodes);
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_dealloc = packed_codes_dealloc;
  return type;
}();

// Runs `build` on the packed codes, read in place, with the classes of the moment; null with
// an exception set on failure, as DeferredValue::make returns.
template <class View>
PyObject* make_from(PyObject* self) {
  try {
    const auto* codes = reinterpret_cast<PackedCodes*>(self);
    const View view(codes->packed());
    DataModelClasses classes = load_data_classes();
    if (codes->keeps_surrogates) classes.keep_surrogates();
    if constexpr (std::is_same_v<View, unit::PackedTagsView>)
      return build_tags_object(classes, view);
    else
      return build_target_tags_object(classes, view);
  } catch (nanobind::python_error& error) {
    error.restore();
  } catch (const std::exception& error) {
    // Whatever failed, the deferred value reports a RuntimeError with its text.
    py::set_python_error(RuntimeError(error.what()));
  }
  return nullptr;
}

PyObject* make_tags(PyObject* self) {
  return make_from<unit::PackedTagsView>(self);
}

PyObject* make_target_tags(PyObject* self) {
  return make_from<unit::PackedTargetTagsView>(self);
}

PyObject* packed(const DataModelClasses& classes, std::string_view bytes,
                 PyObject* (*make)(PyObject*)) {
  if (!(g_packed_codes_type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&g_packed_codes_type) < 0)
    pavix::py::throw_pending();
  void* memory = PyObject_Malloc(offsetof(PackedCodes, bytes) + bytes.size());
  if (!memory) throw std::bad_alloc();
  auto* made = reinterpret_cast<PackedCodes*>(
      PyObject_Init(static_cast<PyObject*>(memory), &g_packed_codes_type));
  made->head.make = make;
  made->keeps_surrogates = classes.keeps_surrogates();
  made->size = static_cast<Py_ssize_t>(bytes.size());
  std::memcpy(made->bytes, bytes.data(), bytes.size());
  return reinterpret_cast<PyObject*>(made);
}

// Whether `packed` may hold a lone surrogate, encoded as UTF-8 encodes any other code point
// (ED A0..BF); a number of the packed form may look like one too, which only costs the
// codes being made.
bool may_hold_surrogates(std::string_view packed) {
  for (std::size_t at = packed.find('\xED'); at != std::string_view::npos;
       at = packed.find('\xED', at + 1)) {
    if (at + 1 < packed.size() && (static_cast<unsigned char>(packed[at + 1]) & 0xE0) == 0xA0)
      return true;
  }
  return false;
}

// The packed codes `value` is when this copy of the binding made them: their attribute sets
// index this copy's table (the other extension's codes are made and read as objects). Null
// for any other value.
const PackedCodes* packed_codes(PyObject* value, PyObject* (*make)(PyObject*)) {
  if (Py_TYPE(value) != &g_packed_codes_type) return nullptr;
  const auto* codes = reinterpret_cast<const PackedCodes*>(value);
  if (codes->head.make != make) return nullptr;
  return codes->keeps_surrogates && may_hold_surrogates(codes->packed()) ? nullptr : codes;
}

}  // namespace

std::optional<unit::TagsRecord> deferred_tags_record(PyObject* value) {
  const PackedCodes* codes = packed_codes(value, make_tags);
  if (!codes) return std::nullopt;
  return unit::unpack_tags(codes->packed());
}

std::optional<unit::TargetTagsRecord> deferred_target_tags_record(PyObject* value) {
  const PackedCodes* codes = packed_codes(value, make_target_tags);
  if (!codes) return std::nullopt;
  return unit::unpack_target_tags(codes->packed());
}

std::optional<std::string_view> deferred_tags_bytes(PyObject* value) {
  const PackedCodes* codes = packed_codes(value, make_tags);
  if (!codes) return std::nullopt;
  return codes->packed();
}

std::optional<std::string_view> deferred_target_tags_bytes(PyObject* value) {
  const PackedCodes* codes = packed_codes(value, make_target_tags);
  if (!codes) return std::nullopt;
  return codes->packed();
}

namespace {

// The packed form of the codes being made on this thread: one buffer reused unit after unit
// (its bytes are copied into the object made from them). A unit with a huge map does not
// leave its buffer behind.
constexpr std::size_t kKeptPackingBytes = 64 * 1024;

template <class Tags, class Pack>
PyObject* packed_with_buffer(const DataModelClasses& classes, const Tags& tags, Pack pack,
                             PyObject* (*make)(PyObject*)) {
  thread_local std::string buffer;
  pack(tags, buffer);
  PyObject* made = packed(classes, buffer, make);
  if (buffer.capacity() > kKeptPackingBytes) std::string().swap(buffer);
  return made;
}

}  // namespace

PyObject* deferred_tags(const DataModelClasses& classes, const unit::TagsRecord& tags) {
  return packed_with_buffer(classes, tags, unit::pack_tags_into, make_tags);
}

PyObject* deferred_target_tags(const DataModelClasses& classes,
                               const unit::TargetTagsRecord& tags) {
  return packed_with_buffer(classes, tags, unit::pack_target_tags_into, make_target_tags);
}

PyObject* deferred_packed_tags(const DataModelClasses& classes, std::string_view bytes) {
  return packed(classes, bytes, make_tags);
}

PyObject* deferred_packed_target_tags(const DataModelClasses& classes, std::string_view bytes) {
  return packed(classes, bytes, make_target_tags);
}

}  // namespace pavix::nativeformat
