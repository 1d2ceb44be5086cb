// What gettext's `msgfmt -c` refuses in an entry, refused before the catalogue is written so a
// catalogue the gettext tools cannot compile is never reported as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "po/header.hpp"
#include "po_output/entry.hpp"

namespace pavix::po_output {

// Why msgfmt -c refuses an entry: the table row of the reason (a po_msgfmt_* row) and its text.
struct MsgfmtRefusal {
  ErrorCode reason;
  std::string text;
};

// A refusal of one form of an entry (0 for a singular entry, or for what is the entry's whole).
struct FormRefusal {
  std::uint32_t form;
  MsgfmtRefusal refusal;
};

// Why msgfmt -c would refuse the entry, none where it takes it: U+0004 (the separator of
// msgctxt and msgid in a compiled catalogue) in any text, or a translation of a live,
// non-fuzzy entry that begins or ends with a line feed where its msgid does not, or the other
// way round (the same for msgid_plural). A plural entry is translated, as msgfmt judges it,
// once its msgstr[0] is set; then each of its forms is compared. Forms not placed yet
// (`form_rows`) are judged once the entry is placed.
std::vector<FormRefusal> msgfmt_refusals(const PoEntry& entry);

// Whether msgfmt compiles and checks the entry as a translated plural message: live, not
// fuzzy, with msgstr[0] set.
bool is_translated_plural_entry(const PoEntry& entry);

// The id of the unit that holds form `index` of the entry being checked.
using PoFormUnitId = std::function<std::string(std::uint32_t index)>;

// The entries of one catalogue that msgfmt would refuse, gathered while the catalogue is made
// so that one refusal names the file, every unit refused and what to do.
class MsgfmtRefusals {
 public:
  // Keeps the refusals (msgfmt_refusals) of the entry `unit_id` joined (the unit named by its
  // id, and by the msgid where the id is another text), unless that unit was refused before.
  void check(const PoEntry& entry, std::string_view unit_id);
  // The same for a placed entry, each refusal naming the unit of its form.
  void check(const PoEntry& entry, const PoFormUnitId& unit_of_form);

  // For a placed plural entry (its forms as they will be written): keeps a refusal naming the
  // unit at fault when the entry is translated (is_translated_plural_entry) and its
  // catalogue's header gives no nplurals (`nplurals` none), naming its first form, or the
  // entry holds forms at or past it, naming each that holds text (else the first), or fewer
  // forms than it (where the count is past those a writer fills in); msgfmt refuses each.
  void check_plural_count(const PoEntry& entry, std::optional<std::uint32_t> nplurals,
                          const PoFormUnitId& unit_of_form);

  // Keeps `refusal` of `entry`, naming `unit_id`, unless that unit was refused before.
  void refuse(const PoEntry& entry, std::string_view unit_id, MsgfmtRefusal refusal);

  // Keeps a refusal of the whole catalogue (no header, a byte-order mark), naming `unit_id`,
  // the first unit whose translation would be written into it.
  void refuse_catalogue(std::string_view unit_id, ErrorCode reason);

  // Throws pavix::ValueError naming `file`, each unit refused (in the order they came) and
  // what to do; returns when none was refused.
  void throw_if_any(std::string_view file) const;
  // Whether no unit was refused.
  bool empty() const { return count_ == 0; }

 private:
  void keep(std::string identity, std::string named, const MsgfmtRefusal& refusal);

  std::unordered_set<std::string> entries_;  // msgctxt, msgid and unit id of each unit refused
  std::string lines_;                        // one line per unit refused
  std::size_t count_ = 0;
  std::vector<ErrorCode> remedies_;  // the rows of what to do, each once
};

// Throws pavix::ValueError naming `file` when msgfmt -c refuses the Plural-Forms of a header
// of `header_fields` whatever its messages (po::plural_forms_refused), or when its expression
// nests past pavix's own bound (which that message names instead).
void refuse_unusable_plural_forms(const std::vector<po::TextPair>& header_fields,
                                  std::string_view file);

// Keeps the refusals of a catalogue's obsolete entries, which msgfmt reads though it does not
// compile them: one holding U+0004, named by its msgid (it is no unit).
void refuse_obsolete_entries(const std::vector<PoEntry>& obsolete, MsgfmtRefusals& refusals);

}  // namespace pavix::po_output
