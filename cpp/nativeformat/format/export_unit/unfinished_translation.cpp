#include "export_unit/unfinished_translation.hpp"

#include "xliff/unit_parse.hpp"

namespace pavix::export_unit {

bool unfinished_state_stands(std::string_view status_word, const std::string* state) {
  return state && xliff::unfinished_state_stands(*state, xliff::status_from_word(status_word));
}

const std::string* standing_unfinished_state(std::optional<unit::NativeStatus> status,
                                             const unit::StringPairs& extensions) {
  const std::string* state = nullptr;
  for (const auto& [key, value] : extensions) {
    if (key == xliff::kUnfinishedStateExtension) state = &value;
  }
  const std::string_view word = status ? unit::status_name(*status) : "unknown";
  return unfinished_state_stands(word, state) ? state : nullptr;
}

bool is_unfinished(const unit::UnitRecord& record, bool translated) {
  return record.status == unit::NativeStatus::Draft ||
         (translated && standing_unfinished_state(record.status, record.extensions) != nullptr);
}

}  // namespace pavix::export_unit
