/*
 * Walks a catalogue through the PO reader and joins two views of it: the entries the mapper shows
 * its observer, queued in observed_, and the units it returns in batches. For each entry next
 * takes the oldest queued one and collects the ids of the units that share its po_entry_index.
 * next_unit only peeks, and next moves position_ on. The entry's own methods then tell where a
 * form's text stands or would be inserted.
 */
#include "regen/po_reader_ids.hpp"

#include <charconv>
#include <string_view>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "po/mode.hpp"

namespace pavix::regen {
namespace {

constexpr std::size_t kUnitsPerRead = 1024;

const std::string* extension(const po::PoUnit& unit, std::string_view key) {
  for (const auto& [name, value] : unit.record.extensions)
    if (name == key) return &value;
  return nullptr;
}

// A unit without a readable gettext_index counts as form 0, because from_chars leaves index
// untouched when it fails.
std::uint32_t plural_index_of(const po::PoUnit& unit) {
  const std::string* number = extension(unit, "gettext_index");
  std::uint32_t index = 0;
  if (number) std::from_chars(number->data(), number->data() + number->size(), index);
  return index;
}

}  // namespace

std::optional<po::PoLineSpan> PoReaderEntry::field_lines(std::uint32_t index) const {
  if (!plural) {
    // A first line of 0 means that the entry writes no msgstr.
    if (msgstr_lines.first == 0) return std::nullopt;
    return msgstr_lines;
  }
  for (const auto& [form, span] : plural_form_lines)
    if (form == index) return span;
  return std::nullopt;
}

// Going through field_lines first tells a field that is missing, which gives null, from one that
// is written but empty.
const std::string* PoReaderEntry::field_text(std::uint32_t index) const {
  if (!field_lines(index)) return nullptr;
  if (!plural) return &msgstr;
  const auto form = plural_forms.find(index);
  return form == plural_forms.end() ? nullptr : &form->second;
}

std::uint64_t PoReaderEntry::insertion_line(std::uint32_t index) const {
  const po::PoLineSpan* below = nullptr;
  std::uint32_t below_index = 0;
  std::uint64_t first_form_line = 0;
  for (const auto& [form, span] : plural_form_lines) {
    if (form < index && (!below || form > below_index)) {
      below = &span;
      below_index = form;
    }
    if (first_form_line == 0 || span.first < first_form_line) first_form_line = span.first;
  }
  if (below) return below->last;
  // A form below every one the entry writes goes before them.
  return first_form_line != 0 ? first_form_line - 1 : end_line;
}

std::string PoReaderEntry::unit_id(std::uint32_t index) const {
  for (const auto& [form, id] : ids)
    if (form == index) return id;
  return {};
}

PoReaderIds::PoReaderIds(const std::string& path, const po::PoReadLimits& limits,
                         const std::optional<std::string>& target_locale,
                         const std::optional<std::string>& target_plural_forms)
    : source_(po::open_po_source(path, std::nullopt, target_locale, po::PoMode::auto_detect, limits,
                                 target_plural_forms)),
      mapper_(std::make_unique<po::PoUnitMapper>(*source_)) {
  // The observer holds this, so the object must stay where it was built.
  mapper_->observe_entries([this](std::uint64_t, const po::NativePoEntry& entry) {
    PoReaderEntry& seen = observed_.emplace_back();
    seen.start_line = entry.start_line;
    seen.end_line = entry.end_line;
    seen.plural = !entry.msgid_plural.empty();
    // The line number tells a msgid_plural written as empty from an absent one; plural is false
    // for both.
    seen.empty_plural = entry.msgid_plural_line != 0 && entry.msgid_plural.empty();
    seen.fuzzy = entry.is_fuzzy();
    seen.flags = entry.flags;
    seen.msgctxt = entry.msgctxt;
    seen.msgid = entry.msgid;
    seen.msgid_plural = entry.msgid_plural;
    seen.previous = entry.previous;
    seen.msgstr_lines = entry.msgstr_lines;
    seen.plural_form_lines = entry.plural_form_lines;
    seen.msgstr = entry.msgstr;
    seen.plural_forms = entry.plural_forms;
  });
  exhausted_ = source_->exhausted();
}

po::PoUnit* PoReaderIds::next_unit() {
  while (position_ == units_.size()) {
    // This runs only when units_ is used up, so the units read before an error are walked first.
    // The exchange lets it be thrown once; a later call returns null, as exhausted_ was set along
    // with it.
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    if (exhausted_) return nullptr;
    po::PoBatch batch = mapper_->read_po_entry(kUnitsPerRead);
    units_ = std::move(batch.units);
    position_ = 0;
    error_ = batch.error;
    exhausted_ = batch.exhausted || batch.error;
  }
  return &units_[position_];
}

std::optional<PoReaderEntry> PoReaderIds::next() {
  po::PoUnit* first = next_unit();
  if (!first) return std::nullopt;
  // Entries are observed as their units are made, so the oldest one is this unit's.
  if (observed_.empty()) throw_error(ErrorCode::po_reader_unit_without_entry);
  PoReaderEntry entry = std::move(observed_.front());
  observed_.pop_front();
  const std::string* number = extension(*first, "po_entry_index");
  // The number is copied because next_unit may replace units_ below, which leaves first and number
  // dangling.
  const std::string entry_number = number ? *number : std::string();
  entry.ids.emplace_back(plural_index_of(*first), first->id);
  ++position_;
  // The entry's other plural forms follow it.
  while (po::PoUnit* form = next_unit()) {
    const std::string* form_number = extension(*form, "po_entry_index");
    // A unit of another entry is not consumed: position_ stays on it, and it opens the next call.
    if (!form_number || *form_number != entry_number) break;
    entry.ids.emplace_back(plural_index_of(*form), form->id);
    ++position_;
  }
  return entry;
}

}  // namespace pavix::regen
