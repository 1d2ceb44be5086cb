/*
 * Holds inline codes and attributes in packed form until their field is read, when the matching
 * make function builds the objects through make_from_bytes. That function also marks the value:
 * makers stamp its kind and readers compare it, so tags, target tags and attributes stay apart
 * though they share one object type. Codes arrive as records, packed here through the thread's
 * buffer, or as bytes packed already, which are copied as they are.
 */
#include "record_binding/deferred_tags.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "record_binding/deferred_bytes.hpp"
#include "record_binding/record_building.hpp"
#include "unit/packed_tags.hpp"
#include "unit/packed_tags_view.hpp"

namespace pavix::nativeformat {
namespace {

PyObject* make_tags(const DataModelClasses& classes, std::string_view packed) {
  return build_tags_from_packed(classes, packed);
}

// A function of its own gives target tags their own kind: deferred_tags_record finds none in a
// value made with this one, and so never unpacks target tags as unit tags.
PyObject* make_target_tags(const DataModelClasses& classes, std::string_view packed) {
  return build_target_tags_from_packed(classes, packed);
}

PyObject* make_attributes(const DataModelClasses& classes, std::string_view packed) {
  return build_attributes_from_packed(classes, packed);
}

}  // namespace

std::optional<unit::TagsRecord> deferred_tags_record(PyObject* value) {
  const auto bytes = deferred_bytes_of<make_tags>(value);
  if (!bytes) return std::nullopt;
  return unit::unpack_tags(*bytes);
}

std::optional<unit::TargetTagsRecord> deferred_target_tags_record(PyObject* value) {
  const auto bytes = deferred_bytes_of<make_target_tags>(value);
  if (!bytes) return std::nullopt;
  return unit::unpack_target_tags(*bytes);
}

std::optional<std::string_view> deferred_tags_bytes(PyObject* value) {
  return deferred_bytes_of<make_tags>(value);
}

std::optional<std::string_view> deferred_target_tags_bytes(PyObject* value) {
  return deferred_bytes_of<make_target_tags>(value);
}

namespace {

// Codes always pack.
template <class Tags>
bool packed_always(void (*pack)(const Tags&, std::string&), const Tags& tags, std::string& out) {
  pack(tags, out);
  // deferred_packing makes no value on false, so true is what lets the packed buffer be copied
  // into one.
  return true;
}

}  // namespace

PyObject* deferred_tags(const DataModelClasses& classes, const unit::TagsRecord& tags) {
  return deferred_packing<make_tags>(classes, tags, [](const auto& codes, std::string& out) {
    return packed_always(unit::pack_tags_into, codes, out);
  });
}

PyObject* deferred_target_tags(const DataModelClasses& classes,
                               const unit::TargetTagsRecord& tags) {
  return deferred_packing<make_target_tags>(classes, tags, [](const auto& codes, std::string& out) {
    return packed_always(unit::pack_target_tags_into, codes, out);
  });
}

PyObject* deferred_attributes(const DataModelClasses& classes, std::string_view packed) {
  return deferred_bytes<make_attributes>(classes, packed);
}

// Uses the same mark as deferred_tags, so deferred_tags_record unpacks these bytes too. They must
// be in the form pack_tags_into writes.
PyObject* deferred_packed_tags(const DataModelClasses& classes, std::string_view bytes) {
  return deferred_bytes<make_tags>(classes, bytes);
}

PyObject* deferred_packed_tags_unlocked(WorkerChunks& chunks, TextDecoding decoding,
                                        std::string_view bytes) {
  return deferred_bytes_unlocked<make_tags>(chunks, decoding, bytes);
}

PyObject* deferred_packed_target_tags(const DataModelClasses& classes, std::string_view bytes) {
  return deferred_bytes<make_target_tags>(classes, bytes);
}

}  // namespace pavix::nativeformat
