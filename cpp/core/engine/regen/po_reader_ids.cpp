#include "regen/po_reader_ids.hpp"

#include <charconv>
#include <optional>
#include <utility>

#include "po/mode.hpp"

namespace pavix::regen {
namespace {

constexpr std::size_t kUnitsPerRead = 1024;

const std::string* extension(const po::PoUnit& unit, std::string_view key) {
  for (const auto& [name, value] : unit.record.extensions)
    if (name == key) return &value;
  return nullptr;
}

long long plural_index_of(const po::PoUnit& unit) {
  const std::string* number = extension(unit, "gettext_index");
  long long index = 0;
  if (number) std::from_chars(number->data(), number->data() + number->size(), index);
  return index;
}

}  // namespace

PoReaderIds::PoReaderIds(const std::string& path)
    : source_(po::open_po_source(path, std::nullopt, std::nullopt, po::PoMode::auto_detect)),
      mapper_(std::make_unique<po::PoUnitMapper>(*source_)) {
  exhausted_ = source_->exhausted();
}

po::PoUnit* PoReaderIds::next_unit() {
  while (position_ == units_.size()) {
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

std::map<long long, std::string> PoReaderIds::ids_of(std::string_view msgctxt,
                                                     std::string_view msgid) {
  while (po::PoUnit* first = next_unit()) {
    ++position_;
    // A copy: reading the entry's next form may replace the batch `first` lives in.
    std::optional<std::string> entry;
    if (const std::string* index = extension(*first, "po_entry_index")) entry = *index;
    const std::string* first_msgid = extension(*first, "po_msgid");
    const std::string* first_msgctxt = extension(*first, "po_msgctxt");
    const bool matches = first_msgid && *first_msgid == msgid &&
                         (first_msgctxt ? std::string_view(*first_msgctxt) : "") == msgctxt;
    std::map<long long, std::string> ids;
    if (matches) ids[plural_index_of(*first)] = first->id;
    // The entry's other plural forms follow it.
    while (po::PoUnit* form = next_unit()) {
      const std::string* form_entry = extension(*form, "po_entry_index");
      if ((form_entry == nullptr) != !entry.has_value() || (entry && *form_entry != *entry)) break;
      ++position_;
      if (matches) ids[plural_index_of(*form)] = form->id;
    }
    if (matches) return ids;
  }
  return {};
}

}  // namespace pavix::regen
