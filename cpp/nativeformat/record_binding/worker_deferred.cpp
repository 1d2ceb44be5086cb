#include "record_binding/worker_deferred.hpp"

#include <utility>

#include "placeholder/unit_operations.hpp"
#include "record_binding/deferred_bytes.hpp"
#include "record_binding/deferred_extensions.hpp"
#include "record_binding/deferred_tags.hpp"
#include "record_binding/deferred_text.hpp"

namespace pavix::nativeformat {
namespace {

// Whether a value of the extensions repeats the source or the target, which the record
// builder then makes at once to share their `str`.
bool repeats_a_text(const unit::UnitRecord& record) {
  for (const auto& pair : record.extensions) {
    if (pair.second == record.source) return true;
    if (record.target && pair.second == *record.target) return true;
  }
  return false;
}

// Whether a target entry's text repeats `text`: the entry then shares its `str`.
bool a_target_repeats(const unit::UnitRecord& record, const std::string& text) {
  for (const auto& target : record.targets)
    if (target.text && *target.text == text) return true;
  return false;
}

}  // namespace

WorkerDeferred::WorkerDeferred(WorkerDeferred&& other) noexcept
    : units_(std::exchange(other.units_, {})),
      tag_chunks_(std::move(other.tag_chunks_)),
      extension_chunks_(std::move(other.extension_chunks_)),
      text_chunks_(std::move(other.text_chunks_)) {}

WorkerDeferred& WorkerDeferred::operator=(WorkerDeferred&& other) noexcept {
  if (this != &other) {
    clear();
    units_ = std::exchange(other.units_, {});
    tag_chunks_ = std::move(other.tag_chunks_);
    extension_chunks_ = std::move(other.extension_chunks_);
    text_chunks_ = std::move(other.text_chunks_);
  }
  return *this;
}

void WorkerDeferred::clear() {
  // Never seen by the interpreter: freed as they were made.
  for (const Values& values : units_) {
    if (values.tags) drop_unlocked(values.tags);
    if (values.extensions) drop_unlocked(values.extensions);
    if (values.source) drop_unlocked(values.source);
    if (values.target) drop_unlocked(values.target);
  }
  units_.clear();
}

void WorkerDeferred::add(TextDecoding decoding, const unit::UnitRecord& record,
                         std::optional<std::string_view> tags) {
  if (!tag_chunks_) {  // moved from
    tag_chunks_ = std::make_unique<WorkerChunks>();
    extension_chunks_ = std::make_unique<WorkerChunks>();
    text_chunks_ = std::make_unique<WorkerChunks>();
  }
  Values& values = units_.emplace_back();
  if (tags) values.tags = deferred_packed_tags_unlocked(*tag_chunks_, decoding, *tags);
  const bool repeated = !record.extensions.empty() && repeats_a_text(record);
  if (!record.extensions.empty() && !repeated)
    values.extensions =
        deferred_extensions_unlocked(*extension_chunks_, decoding, record.extensions, buffer_);
  // The record road is the eager build the tests hold the shells against.
  if (repeated || placeholder::packed_road_taken() != placeholder::PackedRoad::straight) return;
  if (!a_target_repeats(record, record.source))
    values.source = deferred_text_unlocked(*text_chunks_, decoding, record.source);
  if (record.target && !a_target_repeats(record, *record.target))
    values.target = deferred_text_unlocked(*text_chunks_, decoding, *record.target);
}

void WorkerDeferred::skip() {
  units_.emplace_back();
}

PyObject* WorkerDeferred::take(std::size_t unit, PyObject* Values::*which) const {
  if (unit >= units_.size()) return nullptr;
  return std::exchange(units_[unit].*which, nullptr);
}

}  // namespace pavix::nativeformat
