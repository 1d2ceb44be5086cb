/*
 * Defers decoding a text: a worker stores its UTF-8 with how to decode it, then the field's first
 * read makes the str through made_text, while native readers take the bytes through view_text.
 */
#include "record_binding/deferred_text.hpp"

#include <optional>
#include <string_view>

#include "pavix/py/text.hpp"
#include "pavix/py/valid_utf8_str.hpp"

namespace pavix::nativeformat {
namespace {

// Decoded as DataModelClasses::text decodes it: the record builder's own road.
PyObject* made_text(PyObject* self) {
  const HeldBytesView held = held_bytes(self);
  const auto size = static_cast<Py_ssize_t>(held.bytes.size());
  // Tested first, so checked_utf8 decides even when keeps_surrogates is set too.
  if (held.decoding.checked_utf8) return py::str_from_valid_utf8(held.bytes);
  return held.decoding.keeps_surrogates ? py::new_str_keeping_surrogates(held.bytes)
                                        : PyUnicode_FromStringAndSize(held.bytes.data(), size);
}

bool view_text(PyObject* self, std::string_view* out) {
  const std::optional<std::string_view> bytes = bytes_without_surrogates(self);
  // On false, when the bytes may hold a lone surrogate, out is left as it was.
  if (bytes) *out = *bytes;
  return bytes.has_value();
}

constexpr record::DeferredKind kDeferredText{made_text, view_text};

}  // namespace

PyObject* deferred_text_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                 std::string_view text) {
  return new_deferred_bytes_unlocked(chunks, decoding, text, &kDeferredText);
}

}  // namespace pavix::nativeformat
