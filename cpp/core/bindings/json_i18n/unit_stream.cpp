/*
 * Turns the leaves of a JSON source into pairs of unit id and Data. next() hands out units from
 * batch_ one at a time and, when they run out, has fill() read up to 256 more through
 * read_record() with the interpreter lock released; building the Data objects is left to next(),
 * which holds it. A failure met while reading ahead waits in pending_ until the units before it
 * have gone out. The end or a failure closes the stream, and next() then returns an invalid
 * object.
 */
#include "bindings/json_i18n/unit_stream.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <utility>

#include "bindings/json_i18n/leaf_iterators.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/json_string.hpp"
#include "record_binding/record_building.hpp"

namespace nb = nanobind;

namespace pavix::json_i18n::binding {
namespace {

// Leaves read ahead by each of a stream's reads without the lock.
constexpr std::size_t kStreamBatch = 256;

}  // namespace

// index_ is a plain pointer into the object that index_object_ keeps alive. The members must stay
// declared in that order, since the cast reads the reference just moved in.
UnitStream::UnitStream(nb::object index, nb::object filepath, nb::object root,
                       nb::list target_files, nb::object target_locale)
    : index_object_(std::move(index)), index_(&nb::cast<IndexObject&>(index_object_)) {
  py::TextReader texts;
  for (nb::handle locale : target_files) target_files_.emplace_back(texts.text(locale));
  if (!target_locale.is_none()) target_locale_ = std::string(texts.text(target_locale));
  leaves_ = source_cursor(filepath, root);
  leaves_->key_with(index_->index(), std::string(kSourceScope));
}

UnitStream::~UnitStream() {
  try {
    std::optional<pavix::py::BorrowFlag::Exclusive> idle;
    try {
      // Kept until close() below has returned, so no other call can enter the index while it is
      // being removed.
      idle.emplace(index_->borrow());
    } catch (const pavix::Error&) {
      // A call elsewhere is in the index: it stays open, and its own end removes it.
      closed_ = true;
      leaves_->close();
      return;
    }
    close();
  } catch (nb::python_error&) {
  }
}

void UnitStream::close() {
  if (closed_) return;
  // Set before the steps that can throw, so that a later close() returns at once.
  closed_ = true;
  batch_.clear();
  // Equal positions send next() to its closed_ test; units read ahead but not handed out are
  // dropped.
  filled_ = position_ = 0;
  pending_ = nullptr;
  // The file first, then the index.
  leaves_->close();
  index_->close();
}

bool UnitStream::read_record(LeafUnit& out) {
  if (closed_ || !leaves_->advance()) return false;
  make_record(out);
  return true;
}

void UnitStream::fill() {
  // The slots are reused from batch to batch, so filled_, not the vector's size, tells how many
  // are valid. With 300 leaves the fills give 256, 44 and then 0, and the empty one ends the
  // stream.
  if (batch_.size() < kStreamBatch) batch_.resize(kStreamBatch);
  filled_ = position_ = 0;
  py::run_released([&] {
    try {
      while (filled_ < kStreamBatch && read_record(batch_[filled_])) ++filled_;
    } catch (...) {
      // filled_ has not counted the leaf that failed, so the units before it can still be handed
      // out.
      pending_ = std::current_exception();
    }
  });
}

nb::object UnitStream::next() {
  if (position_ == filled_) {
    if (closed_) return nb::object();
    if (!pending_) fill();
    if (position_ == filled_) {
      // Nothing more: the end, or the failure after the units read before it.
      std::exception_ptr failure = std::exchange(pending_, nullptr);
      // close() clears pending_, so the failure had to be taken out first. An error from closing
      // is raised only when there is no read failure to report.
      try {
        close();
      } catch (nb::python_error&) {
        if (!failure) throw;
      }
      if (failure) translated([&] { std::rethrow_exception(failure); });
      return nb::object();
    }
  }
  // The position moves on before the build, so a unit whose build throws is not tried again.
  LeafUnit& unit = batch_[position_++];
  nativeformat::DataModelClasses classes = nativeformat::load_data_classes();
  classes.keep_surrogates();
  const nativeformat::IdentifiedData built =
      nativeformat::build_identified_data(classes, unit.id, unit.record);
  return nb::make_tuple(nb::borrow(built.id.get()), nb::borrow(built.data.get()));
}

void UnitStream::make_record(LeafUnit& out) {
  out.id.assign(leaves_->key());
  found_.clear();
  if (!target_files_.empty()) index_->index().targets_for(out.id, found_);
  auto found_text = [&](const std::string& locale) -> const std::string* {
    for (const auto& [found_locale, text] : found_)
      if (found_locale == locale) return &text;
    return nullptr;
  };
  // The record of an earlier leaf is refilled: its texts keep their storage.
  unit::UnitRecord& record = out.record;
  record.target.reset();
  record.target_edited = {};
  record.targets.clear();
  record.plural = std::nullopt;
  record.tags = std::nullopt;
  record.meta = {};
  record.comments.clear();
  record.previous_context = std::nullopt;
  record.next_context = std::nullopt;
  // With a target locale, only that locale's text is taken, into record.target. Without one, each
  // non-empty locale gets an entry, found or not: for de and fr with a text for de alone, de is
  // Translated and fr is New.
  for (const std::string& locale : target_files_) {
    const std::string* text = found_text(locale);
    if (target_locale_) {
      if (locale == *target_locale_) {
        if (text)
          record.target = *text;
        else
          record.target.reset();
      }
    } else if (!locale.empty()) {
      unit::TargetRecord& target = record.targets.emplace_back();
      target.locale = locale;
      if (text) target.text = *text;
      target.status =
          text && !text->empty() ? unit::NativeStatus::Translated : unit::NativeStatus::New;
    }
  }
  // An empty target counts as untranslated. In multi-target mode record.target stays unset, so the
  // record's own status is New whatever its targets hold.
  const bool has_target = record.target && !record.target->empty();
  record.status = has_target ? unit::NativeStatus::Translated : unit::NativeStatus::New;
  record.extensions.resize(2);
  record.extensions[0].first.assign("input_format");
  record.extensions[0].second.assign("json_i18n");
  record.extensions[1].first.assign("json_path");
  append_json_path(record.extensions[1].second);
  // Moved: the leaf's storage comes back with the record's to be read into next time.
  record.source.swap(leaves_->text());
  record.source_openers = leaves_->text_openers();
  record.target_openers = {};
}

// The path must hold at least one name. For menu, file, open the cached head covers menu and file,
// and only open is added per leaf. A first leaf at the top level matches the empty initial parent
// and uses the initial head, a lone bracket.
void UnitStream::append_json_path(std::string& out) {
  // Leaves come in runs under one object: the path down to it is written once per run.
  const std::vector<std::string>& path = leaves_->path();
  const std::span<const std::string> parent(path.data(), path.size() - 1);
  if (!std::ranges::equal(parent, json_path_parent_)) {
    json_path_parent_.assign(parent.begin(), parent.end());
    json_path_head_.assign("[");
    for (const std::string& name : parent) {
      text::append_json_string(json_path_head_, name);
      json_path_head_ += ", ";
    }
  }
  out.assign(json_path_head_);
  text::append_json_string(out, path.back());
  out.push_back(']');
}

}  // namespace pavix::json_i18n::binding
