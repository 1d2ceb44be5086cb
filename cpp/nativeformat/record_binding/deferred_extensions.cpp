/*
 * Packs a unit's string pairs into one deferred value, then reads them back either as a dict on
 * the field's first read or natively with no dict made. Makers and readers all name
 * make_extensions, whose kind's address marks the value, so a reader turns down values of other
 * kinds.
 */
#include "record_binding/deferred_extensions.hpp"

#include <string>
#include <string_view>

#include "record_binding/deferred_bytes.hpp"
#include "record_binding/record_building.hpp"
#include "unit/packed_pairs.hpp"

namespace pavix::nativeformat {
namespace {

PyObject* make_extensions(const DataModelClasses& classes, std::string_view packed) {
  return build_pairs_dict(classes, unit::unpack_pairs(packed));
}

}  // namespace

PyObject* deferred_extensions(const DataModelClasses& classes, const unit::StringPairs& pairs) {
  return deferred_packing<make_extensions>(classes, pairs, unit::pack_pairs_into);
}

PyObject* deferred_extensions_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                       const unit::StringPairs& pairs, std::string& buffer) {
  // Packing comes first, so pairs that cannot be packed take no room in the chunk. The bytes are
  // copied, so the caller may reuse buffer at once.
  if (!unit::pack_pairs_into(pairs, buffer)) return nullptr;
  return deferred_bytes_unlocked<make_extensions>(chunks, decoding, buffer);
}

std::optional<unit::StringPairs> deferred_extensions_pairs(PyObject* value) {
  const auto bytes = deferred_bytes_of<make_extensions>(value);
  if (!bytes) return std::nullopt;
  return unit::unpack_pairs(*bytes);
}

std::optional<std::optional<std::string_view>> deferred_extension_value(PyObject* value,
                                                                        std::string_view key) {
  const auto bytes = deferred_bytes_of<make_extensions>(value);
  if (!bytes) return std::nullopt;
  return unit::packed_pair_value(*bytes, key);
}

}  // namespace pavix::nativeformat
