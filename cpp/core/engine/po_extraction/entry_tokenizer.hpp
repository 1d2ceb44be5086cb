// Turns the lines of a PO or POT file into entries, one at a time. An entry ends at a blank
// (empty or all white space) line, at the end of the input, or where a comment, msgctxt or
// msgid follows its translation; one that never saw a keyword line is dropped with its
// comments. An entry holds one translation, after its msgid: a second one, or one without a
// msgid, is refused. Keywords must start the line and be followed by one
// space ("msgstr[n]" by any white space); a keyword line starts its field afresh, a line
// starting with a double quote continues the last keyword's field. A line starting with "#~"
// marks the entry obsolete and is read again without that prefix ("#~|" is a previous value).
//
// Every failure is a pavix::ValueError that names the file and the line ("<path>:<n>: ..."):
// exceeded limits ("PO entry exceeds the 65536-line limit", "... the 65536-flag limit", ...),
// "Unsupported PO syntax: " and the line as repr() shows it, "PO continuation appears before
// a field", and the literal faults ("Invalid PO string literal: " and the value, "PO string
// ends with an escape prefix", "PO hexadecimal escape has no digits", an escape that is no
// Unicode scalar value, octal bytes that are no UTF-8); pavix::OSError when reading fails.
// After a failure the tokenizer reports the end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "po_extraction/entry.hpp"
#include "po_extraction/physical_lines.hpp"

namespace pavix::po_extraction {

struct TokenizerLimits {
  std::size_t line_bytes = kMaxLineBytes;
  std::uint64_t entry_bytes = kMaxEntryBytes;
  std::uint64_t entry_lines = kMaxEntryLines;
  std::size_t repeated_fields = kMaxRepeatedFields;
  std::size_t plural_forms = kMaxPluralForms;
};

class PoEntryTokenizer {
 public:
  PoEntryTokenizer(std::unique_ptr<io::ByteSource> source, std::string path,
                   TokenizerLimits limits = {});

  // The next entry, or none at the end of the input.
  std::optional<PoEntry> next();
  // Releases the file; next() then reports the end.
  void close();
  const std::string& path() const { return lines_.path(); }

 private:
  enum class Field : std::uint8_t { none, msgctxt, msgid, msgid_plural, msgstr, msgstr_plural };

  std::optional<PoEntry> read_entry();
  // Whether the non-blank `line`, after a translation, starts the next entry.
  static bool starts_next_entry(std::string_view line);
  // Counts `line` into the entry (its limits) and applies it.
  void take_line(std::string_view line);
  // Refuses the translation line `keyword` (msgstr or msgstr[n]) when the entry has no msgid
  // yet or holds a translation it would replace (`repeated`).
  void check_translation(std::string_view keyword, bool repeated) const;
  void apply_line(std::string_view line);
  bool apply_keyword(std::string_view line);
  void append_continuation(std::string_view line);
  void append_bounded(std::vector<std::string>& list, std::string_view value, const char* name);
  void extend_flags(std::string_view value);
  void extend_occurrences(std::string_view value);
  // Appends the text of `literal` to `out`.
  void decode_into(std::string& out, std::string_view literal) const;
  std::string& plural_slot(const std::string& index);
  // "<path>:<n>: " for the current line: where every message of the tokenizer starts.
  std::string location() const;
  // Fails with "PO entry exceeds the <limit>-<what> limit".
  [[noreturn]] void exceeded(std::uint64_t limit, std::string_view what) const;

  PhysicalLines lines_;
  TokenizerLimits limits_;
  bool finished_ = false;
  // The entry being read.
  PoEntry entry_;
  Field field_ = Field::none;
  std::string plural_index_;
  bool has_fields_ = false;
  bool has_msgid_ = false;    // a msgid line came
  bool msgstr_seen_ = false;  // a msgstr line came
  bool translated_ = false;   // a msgstr or msgstr[n] line came
  std::uint64_t entry_bytes_ = 0;
  std::uint64_t entry_lines_ = 0;
};

}  // namespace pavix::po_extraction
