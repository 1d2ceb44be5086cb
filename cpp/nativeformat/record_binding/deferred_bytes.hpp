// A value a record field makes on its first read (see record::DeferredValue) from packed native
// bytes: one small object the collector never sees, holding a copy of the bytes and whether the
// reader that packed them keeps lone surrogates. The kinds (deferred_tags, deferred_extensions)
// differ by the function that makes their value, which also tells them apart.
#pragma once

#include <Python.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pavix/py/record.hpp"
#include "record_binding/data_model.hpp"

namespace pavix::nativeformat {

// Makes a field's value from the bytes with `classes` (the classes of the moment of the read,
// decoding as the reader did); a new reference, throwing as the record builders throw.
using MakeFromBytes = PyObject* (*)(const DataModelClasses& classes, std::string_view bytes);

// A new deferred value holding a copy of `bytes`; `make` must be a plain function with static
// storage (it is kept as the kind's mark). Throws the pending MemoryError when memory runs out.
template <MakeFromBytes make>
PyObject* deferred_bytes(const DataModelClasses& classes, std::string_view bytes);

// The bytes `value` holds when it is a deferred value of this copy of the binding made with
// `make`, viewed (valid while `value` lives); none for any other value and for bytes that may
// keep lone surrogates, which only the made objects carry as they were read.
template <MakeFromBytes make>
std::optional<std::string_view> deferred_bytes_of(PyObject* value);

// The same from `value` packed by `pack(value, buffer)` into a buffer this thread reuses, value
// after value (its bytes are copied into the object); null, nothing made, when `pack` gives
// false (a value the packed form cannot hold).
template <MakeFromBytes make, class Value, class Pack>
PyObject* deferred_packing(const DataModelClasses& classes, const Value& value, Pack pack);

// ---- made on a worker ---------------------------------------------------------------------
//
// A reader's worker makes the deferred values of its units while it reads them, without the
// interpreter lock, so that the thread holding it only hands them to their records. Such a
// value is made by malloc (never by the interpreter's allocator) and is an ordinary deferred
// value once a record holds it.

// Readies the object type: call with the lock held before any thread makes a value unlocked.
void ready_deferred_bytes();

// Where one worker lays the values it makes: chunks filled end to end, each freed with the
// last of its values (whichever thread lets go of it), so a value costs no allocation and no
// header of its own. Used by one thread at a time.
class WorkerChunks {
 public:
  WorkerChunks() = default;
  WorkerChunks(const WorkerChunks&) = delete;
  WorkerChunks& operator=(const WorkerChunks&) = delete;
  ~WorkerChunks();

  // Memory for one value of `size` bytes, counted in its chunk; null when memory runs out.
  void* place(std::size_t size);
  // Lets go of the chunk being filled (its values keep it).
  void close();

 private:
  void* chunk_ = nullptr;
  std::size_t used_ = 0;
};

// A new deferred value (one reference, of `kind`, a static table) made on any thread in
// `chunks`, or null when memory runs out, the bytes are too many for one value (4 GiB) or the
// type is not ready (the caller then makes the value with the lock).
PyObject* new_deferred_bytes_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                      std::string_view bytes, const record::DeferredKind* kind);

// The bytes of `self` (a value of this type) and whether they were decoded keeping lone
// surrogates.
struct HeldBytesView {
  std::string_view bytes;
  TextDecoding decoding;
};
HeldBytesView held_bytes(PyObject* self);

// The bytes of `self` unless they may keep lone surrogates, which only a made value carries
// as it was read.
std::optional<std::string_view> bytes_without_surrogates(PyObject* self);

// Frees a value new_deferred_bytes_unlocked made that was never handed out, on any thread.
void drop_unlocked(PyObject* value);

template <MakeFromBytes make>
PyObject* made_by_kind(PyObject* self);

// The kind of the values `make` makes (record::DeferredKind): its mark, compared by address.
template <MakeFromBytes make>
inline constexpr record::DeferredKind kKindOf{&made_by_kind<make>, nullptr};

template <MakeFromBytes make>
PyObject* deferred_bytes_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                  std::string_view bytes) {
  return new_deferred_bytes_unlocked(chunks, decoding, bytes, &kKindOf<make>);
}

// ---- the one object type behind both templates -----------------------------------------

// `kind` is the object's (one static table per kind). Throws the pending MemoryError when
// memory runs out, and for bytes too many for one value (4 GiB).
PyObject* new_deferred_bytes(const DataModelClasses& classes, std::string_view bytes,
                             const record::DeferredKind* kind);
std::optional<std::string_view> bytes_of(PyObject* value, const record::DeferredKind* kind);
// Runs `make` on the bytes of `self`, the exception of a failure set (as
// DeferredValue::make returns).
PyObject* make_from_bytes(PyObject* self, MakeFromBytes make);

// This thread's packing buffer; let go of once a huge value has grown it.
std::string& packing_buffer();
void trim_packing_buffer();

template <MakeFromBytes make>
PyObject* made_by_kind(PyObject* self) {
  return make_from_bytes(self, make);
}

template <MakeFromBytes make>
PyObject* deferred_bytes(const DataModelClasses& classes, std::string_view bytes) {
  return new_deferred_bytes(classes, bytes, &kKindOf<make>);
}

template <MakeFromBytes make>
std::optional<std::string_view> deferred_bytes_of(PyObject* value) {
  return bytes_of(value, &kKindOf<make>);
}

template <MakeFromBytes make, class Value, class Pack>
PyObject* deferred_packing(const DataModelClasses& classes, const Value& value, Pack pack) {
  std::string& buffer = packing_buffer();
  PyObject* made = pack(value, buffer) ? deferred_bytes<make>(classes, buffer) : nullptr;
  trim_packing_buffer();
  return made;
}

}  // namespace pavix::nativeformat
