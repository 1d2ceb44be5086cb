// One PO entry as the reader gathers it from the lines of a catalogue, before it becomes
// units. Texts are decoded (escapes resolved) UTF-8, except the previous lines, which are
// kept as written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "po/text_split.hpp"

namespace pavix::po {

// The physical lines a translation field takes: its keyword line and continuation lines.
struct PoLineSpan {
  std::uint64_t first = 0;  // 0: the field has no line
  std::uint64_t last = 0;
  bool operator==(const PoLineSpan&) const = default;
};

struct NativePoEntry {
  std::string msgid;                                  // empty until a msgid line
  std::string msgid_plural;                           // empty until a msgid_plural line
  std::string msgstr;                                 // the singular translation
  std::vector<std::string> flags;                     // "#," words in file order, "fuzzy" included
  std::vector<std::string> extracted_comments;        // "#." lines
  std::vector<std::string> translator_comments;       // "#" lines of no other kind
  std::vector<PoReference> references;                // "#:" lines
  std::vector<std::string> previous;                  // "#|" (and "#~|") lines, raw
  std::optional<std::string> msgctxt;                 // absent and empty differ
  std::map<std::uint32_t, std::string> plural_forms;  // msgstr[n], at most kMaxPluralForms
  std::uint64_t msgid_line = 0;  // physical line of the last msgid line; 0 = no msgid
  // Physical line of the last msgid_plural line; 0 = none ("msgid_plural" with "" is one).
  std::uint64_t msgid_plural_line = 0;
  std::uint64_t start_line = 0;  // physical line of the entry's first non-blank line
  std::uint64_t end_line = 0;    // physical line of the entry's last line
  // Where the fields read into msgstr and plural_forms stand (the last line of a repeated
  // keyword), so that a rewrite puts a translation where this reader will find it.
  PoLineSpan msgstr_lines;
  std::vector<std::pair<std::uint32_t, PoLineSpan>> plural_form_lines;
  bool obsolete = false;  // some line began with "#~"

  bool has_msgid() const { return msgid_line != 0; }
  bool is_fuzzy() const;
  // Whether an entry after the header is a message. An empty msgid is one too: under a
  // msgctxt it is a valid message, and without one it still holds a translation and comments
  // that would otherwise be lost (the PO export gives it a msgctxt of its own).
  bool is_message() const { return !obsolete; }
  bool operator==(const NativePoEntry&) const = default;
};

}  // namespace pavix::po
