// Consecutive TMX or XLIFF units folded back into PO entries. Units of one entry share an
// entry key: "po-entry-<index>" for the plural forms a PO-derived file marks with an entry
// and plural index, the id without its "[N]" suffix for other plural forms, the unit id for
// the rest. Only one entry is open at a time; it is written as soon as a unit with another
// key arrives, so memory does not grow with the file.
//
// Every written entry has a msgctxt and msgid pair of its own (unique_messages.hpp): a
// translation memory often holds the same source twice, which would make a catalogue that
// gettext refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/unit_po_properties.hpp"
#include "file_output/buffered_file.hpp"
#include "po_output/entry.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "po_output/unique_messages.hpp"
#include "tmx_xliff/records.hpp"

namespace pavix::conversion {

// Thrown by PoEntryAssembler::add when a translated plural message meets a header that has no
// Plural-Forms field while the catalogue's target locale is known: the target locale's own
// Plural-Forms, which the PO writer adds, is not known here.
struct PluralFormsWanted {};

class PoEntryAssembler {
 public:
  // Entries are written to `file`, after the header, which the caller writes first.
  explicit PoEntryAssembler(file_output::BufferedFile& file);

  // Adds one unit that is not a gettext domain header unit. `header` gives the plural count
  // (its Plural-Forms field): a plural form at or past it is kept for the entry's check (an
  // empty one is dropped). An entry is written with a form for every index below the count
  // (complete_po_entry), its refusal kept where msgfmt -c would refuse it
  // (entry_msgfmt_check.hpp), or PluralFormsWanted. Throws PluralFormsWanted, the errors of
  // select_po_target_text, OSError from the duplicate registry, OutputFailure from the file.
  void add(const tmx_xliff::NativeXmlRecord& record, const UnitPoProperties& properties,
           const std::optional<std::string>& target_locale, const po_output::PoHeaderEntry& header);

  // Writes the open entry, if any.
  void finish();

  // Throws pavix::ValueError naming `file` and every unit whose entry msgfmt -c would refuse;
  // returns when none was.
  void refuse_gathered(std::string_view file) const { refusals_.throw_if_any(file); }

  // Entries written so far (the header is not one).
  std::uint64_t count() const { return count_; }

 private:
  void write_pending();

  file_output::BufferedFile& file_;
  std::optional<po_output::PoEntry> pending_;
  std::string pending_key_;
  std::string pending_unit_id_;                // of the unit that opened the entry
  std::optional<std::uint32_t> plural_count_;  // the header's, as the last unit was added
  std::vector<bool> often_forms_;              // the header's, as the first unit was added
  bool often_known_ = false;
  bool plural_forms_wanted_ = false;  // the header has no Plural-Forms, the locale is known
  po_output::UniqueMessages written_messages_;
  po_output::MsgfmtRefusals refusals_;
  std::uint64_t count_ = 0;
};

}  // namespace pavix::conversion
