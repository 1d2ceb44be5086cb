/*
 * Decides whether a translation counts as unfinished, first by the unit's status and then by its
 * kept XLIFF state.
 */
#include "export_unit/unfinished_translation.hpp"

#include "export_unit/written_state.hpp"
#include "xliff/states.hpp"

namespace pavix::export_unit {

bool unfinished_state_stands(std::string_view status_word, const std::string* state) {
  return state && xliff::unfinished_state_stands(*state, xliff::status_from_word(status_word));
}

// Draft and Rejected give true whatever `translated` says; it limits only the test of the kept
// state.
bool is_unfinished(const unit::UnitRecord& record, bool translated) {
  if (record.status == unit::NativeStatus::Draft || record.status == unit::NativeStatus::Rejected)
    return true;
  return translated &&
         unfinished_state_stands(status_word(record.status),
                                 standing_kept_state(record.status, record.extensions));
}

}  // namespace pavix::export_unit
