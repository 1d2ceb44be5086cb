// What gettext's `msgfmt -c` refuses in an entry, refused before the catalogue is written so a
// catalogue the gettext tools cannot compile is never reported as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "pavix/common/error_table.hpp"
#include "po_output/entry.hpp"

namespace pavix::po_output {

// Why msgfmt -c refuses an entry: the table row of the reason (po_msgfmt_line_feed_start,
// po_msgfmt_line_feed_end or po_msgfmt_context_separator) and its text.
struct MsgfmtRefusal {
  ErrorCode reason;
  std::string text;
};

// Why msgfmt -c would refuse the entry, or none: U+0004 (the separator of msgctxt and msgid
// in a compiled catalogue) in any text, or a translation of a live, non-fuzzy entry that
// begins or ends with a line feed where its msgid does not, or the other way round (the same
// for msgid_plural). A plural entry is translated, as msgfmt judges it, once its msgstr[0] is
// set; then each of its forms is compared. Forms not placed yet (`form_rows`) are judged
// once the entry is placed.
std::optional<MsgfmtRefusal> msgfmt_refusal(const PoEntry& entry);

// The entries of one catalogue that msgfmt would refuse, gathered while the catalogue is made
// so that one refusal names the file, every unit refused and what to do.
class MsgfmtRefusals {
 public:
  // Keeps the refusal of the entry `unit_id` joined (the unit named by its id, and by the
  // msgid where the id is another text), unless that entry was refused before.
  void check(const PoEntry& entry, std::string_view unit_id);

  // Throws pavix::ValueError naming `file`, each unit refused (in the order they came) and
  // what to do; returns when none was refused.
  void throw_if_any(std::string_view file) const;

 private:
  std::unordered_set<std::string> entries_;  // msgctxt and msgid of each entry refused
  std::string lines_;                        // one line per unit refused
  std::size_t count_ = 0;
  bool line_feeds_ = false;  // a refusal for line feeds
  bool separators_ = false;  // a refusal for U+0004
};

}  // namespace pavix::po_output
