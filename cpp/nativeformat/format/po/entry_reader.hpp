// Turns the lines of a PO or POT file into entries, one entry per call.
//
// Entries end at a blank line, at the end of the input, and where the gettext tools would
// start a new one: a msgctxt, msgid or comment line after a completed msgstr. Within an
// entry a repeated keyword replaces its field. Every failure names the file and the
// physical line ("<path>:<line>: ..."), except a continuation line before any keyword,
// whose message is "PO continuation appears before a field". Nothing of a failing entry is
// returned, and the reader must not be used after a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "po/entry.hpp"
#include "po/limits.hpp"
#include "po/line_reader.hpp"

namespace pavix::po {

struct PoReadLimits {
  std::size_t line_content = kLineContentLimit;
  std::uint64_t entry_raw_input = kEntryRawInputLimit;
  std::size_t plural_forms = kMaxPluralForms;
  std::uint64_t entry_lines = kMaxEntryLines;
  std::size_t repeated_fields = kMaxRepeatedFields;
};

// The rest of `line` after `keyword` and the White_Space that must follow it, or none when
// the line does not start with the keyword followed by White_Space.
std::optional<std::string_view> strip_po_keyword(std::string_view line, std::string_view keyword);

class PoEntryReader {
 public:
  PoEntryReader(std::unique_ptr<ByteSource> source, std::string path, PoReadLimits limits = {});

  // The next entry with a msgid, or none at the end of the input (sticky). Comment blocks
  // without a msgid are dropped. Throws pavix::ValueError for bad lines, literals and
  // limits, pavix::OSError for read failures.
  std::optional<NativePoEntry> read_po_line();

  const std::string& path() const { return lines_.path(); }
  bool at_end() const { return at_end_; }

 private:
  enum class Field : std::uint8_t { none, msgctxt, msgid, msgid_plural, msgstr, plural_form };

  // Per-entry state, reset by start_afresh().
  struct Gathering {
    NativePoEntry entry;
    Field field = Field::none;
    std::uint32_t plural_index = 0;
    bool started = false;
    bool msgstr_complete = false;  // a msgstr line came after the msgid
    std::uint64_t raw_bytes = 0;
    std::uint64_t lines = 0;  // non-blank lines so far
  };

  // Whether the non-blank `line` starts the next entry instead of joining `g`.
  static bool starts_next_entry(const Gathering& g, std::string_view line);
  void count_line(Gathering& g, std::uint64_t line_number, std::uint64_t raw_bytes);
  void apply_line(Gathering& g, std::string_view line, std::uint64_t line_number);
  bool apply_keyword(Gathering& g, std::string_view line, std::uint64_t line_number);
  // Refuses the translation line `keyword` (msgstr or msgstr[n]) of `e` when the entry has no
  // msgid yet, or already holds a translation it would replace (`translated`).
  void check_translation(const NativePoEntry& e, std::string_view keyword, bool translated,
                         std::uint64_t line_number) const;
  void decode_into(std::string& out, std::string_view literal, std::uint64_t line_number);
  // Appends to one of the entry's lists; `name` names the list in the limit's message.
  template <class List, class Item>
  void append_bounded(List& list, Item&& item, const char* name, std::uint64_t line_number);

  PoLineReader lines_;
  PoReadLimits limits_;
  bool at_end_ = false;
  // A line read for the next entry while the previous one was being finished.
  bool carried_ = false;
  std::string carried_line_;
  std::uint64_t carried_number_ = 0;
  std::uint64_t carried_raw_bytes_ = 0;
};

}  // namespace pavix::po
