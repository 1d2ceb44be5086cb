/*
 * Gathers the physical lines of a PO input into one entry at a time. read_po_line pulls lines and
 * lets starts_next_entry decide whether each one still belongs to the entry being gathered; if so,
 * count_line charges it against the limits and apply_line stores it. A line that opens the next
 * entry is kept in the carried_ members and replayed by the next call. What concerns one entry
 * lives in a Gathering, while the line source, the end flag and the carried line last between
 * calls. count_line has to run before apply_line, because later error messages quote the start
 * line it sets.
 */
#include "po/entry_reader.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/po/input_hint.hpp"
#include "placeholder/error.hpp"
#include "po/literal.hpp"
#include "po/unicode_text.hpp"
#include "po/unsigned_decimal.hpp"

namespace pavix::po {
namespace {

// Room beyond its first line that a text with a placeholder's opener is read into, when its
// storage is made anyway: the placeholder projection writes each token ("{PAVIX_P1}") where
// a shorter placeholder ("%s") stood, into the text's own storage, which then holds two or
// three of them without being made anew. A short text stays in the string itself.
constexpr std::size_t kProjectionRoom = 24;

// Whether a text read from `literal` is kept outside the string and may hold a placeholder:
// a printf or brace one, the placeholders of catalogues (two quick looks, not one per byte).
bool may_hold_placeholder(std::string_view literal) {
  // The capacity of an empty string is the room inside the string object itself. A literal no
  // longer than that needs no outside storage, so reserving for it would gain nothing.
  static const std::size_t kept_inside = std::string().capacity();
  return literal.size() > kept_inside &&
         (std::memchr(literal.data(), '%', literal.size()) != nullptr ||
          std::memchr(literal.data(), '{', literal.size()) != nullptr);
}

// Every line is matched against several keywords: the prefixes are constants, so the
// comparison becomes a few instructions once inlined.
inline bool starts_with(std::string_view text, std::string_view prefix) {
  // The size test comes first because memcmp would otherwise read past the end of a short line.
  return text.size() >= prefix.size() &&
         std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// "msgstr[<index>]", optional White_Space, then the literal.
std::optional<std::pair<std::uint32_t, std::string_view>> match_plural_form(std::string_view line) {
  // For msgstr[2] "x" the digits are "2" and the literal starts at the quote. A form with a bad
  // index or without a quote yields none. It does not pass as a plain msgstr either, since a
  // bracket is not White_Space, so apply_line ends up treating it as an unknown line.
  constexpr std::string_view kOpen = "msgstr[";
  if (!starts_with(line, kOpen)) return std::nullopt;
  const std::size_t close = line.find(']', kOpen.size());
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view digits = line.substr(kOpen.size(), close - kOpen.size());
  // The gettext tools write and read plural indexes without a sign.
  if (digits.starts_with('+')) return std::nullopt;
  auto index = parse_unsigned32(digits);
  if (!index) return std::nullopt;
  const std::string_view literal = trim_start(line.substr(close + 1));
  if (literal.empty() || literal.front() != '"') return std::nullopt;
  return std::pair{*index, literal};
}

// Finds the span of one plural index by a linear search, or adds an empty one. The reference
// points into the entry's own list, so use it before another span is added.
PoLineSpan& plural_form_span(NativePoEntry& entry, std::uint32_t index) {
  for (auto& [form, span] : entry.plural_form_lines)
    if (form == index) return span;
  return entry.plural_form_lines.emplace_back(index, PoLineSpan{}).second;
}

bool is_blank(std::string_view line) {
  return trim_start(line).empty();
}

}  // namespace

// The match is exact and case-sensitive. It can be, because apply_line trims each flag before
// storing it.
bool NativePoEntry::is_fuzzy() const {
  return std::find(flags.begin(), flags.end(), "fuzzy") != flags.end();
}

// The White_Space demanded after the keyword is what tells "msgid" from "msgid_plural" and
// "msgstr" from "msgstr[0]". Callers may therefore test these keywords in any order.
std::optional<std::string_view> strip_po_keyword(std::string_view line, std::string_view keyword) {
  if (!starts_with(line, keyword) || white_space_length_at(line, keyword.size()) == 0)
    return std::nullopt;
  return trim_start(line.substr(keyword.size()));
}

// The line length limit is handed to the line reader; the other limits are enforced here as an
// entry grows.
PoEntryReader::PoEntryReader(std::unique_ptr<ByteSource> source, std::string path,
                             PoReadLimits limits)
    : lines_(std::move(source), std::move(path), limits.line_content), limits_(limits) {}

bool PoEntryReader::starts_next_entry(const Gathering& g, std::string_view line) {
  // Until a translation has been read every line joins the entry, so comments between msgid and
  // msgstr stay with it and a second msgid replaces the first.
  if (!g.msgstr_complete) return false;
  // An obsolete line is judged by what follows its "#~": "#~ msgstr[1]" and "#~ \"...\""
  // continue the obsolete entry, "#~ msgid" and "#~|" start the next one.
  bool obsolete = false;
  while (starts_with(line, "#~")) {
    obsolete = true;
    line.remove_prefix(2);
    if (starts_with(line, "|")) return true;
    line = trim_start(line);
  }
  // Blank lines never get here, so the text can be empty only after a "#~" was removed. Such a
  // bare marker joins the current entry.
  if (line.empty()) return !obsolete;
  // A keyword not listed here, such as msgstr[1] or msgid_plural, continues the entry even after a
  // completed msgstr.
  return line.front() == '#' || strip_po_keyword(line, "msgctxt") ||
         strip_po_keyword(line, "msgid");
}

void PoEntryReader::count_line(Gathering& g, std::uint64_t line_number, std::uint64_t raw_bytes) {
  if (!g.started) {
    g.started = true;
    g.entry.start_line = line_number;
  }
  g.entry.end_line = line_number;
  // The sum stops at the largest value instead of wrapping round, since a wrapped total would be
  // small and slip under the limit below.
  g.raw_bytes = raw_bytes > std::numeric_limits<std::uint64_t>::max() - g.raw_bytes
                    ? std::numeric_limits<std::uint64_t>::max()
                    : g.raw_bytes + raw_bytes;
  // The limit itself is allowed; the first byte beyond it fails.
  if (g.raw_bytes > limits_.entry_raw_input) {
    throw_error(ErrorCode::po_entry_raw_input_limit, lines_.location(line_number),
                g.entry.start_line, limits_.entry_raw_input);
  }
  if (++g.lines > limits_.entry_lines) {
    throw_error(ErrorCode::po_entry_count_limit, lines_.location(line_number), limits_.entry_lines,
                "line");
  }
}

template <class List, class Item>
void PoEntryReader::append_bounded(List& list, Item&& item, const char* name,
                                   std::uint64_t line_number) {
  // Checked before the append, so a list holds at most repeated_fields items. The bound applies to
  // each list separately, not to their total.
  if (list.size() >= limits_.repeated_fields) {
    throw_error(ErrorCode::po_entry_count_limit, lines_.location(line_number),
                limits_.repeated_fields, name);
  }
  list.emplace_back(std::forward<Item>(item));
}

std::optional<NativePoEntry> PoEntryReader::read_po_line() {
  if (at_end_) return std::nullopt;
  Gathering g;
  // The line that ended the previous entry becomes the first line of this one. It needs no
  // starts_next_entry test, because a fresh Gathering has no completed msgstr.
  if (carried_) {
    carried_ = false;
    count_line(g, carried_number_, carried_raw_bytes_);
    apply_line(g, carried_line_, carried_number_);
  }
  for (;;) {
    if (!lines_.next()) {
      at_end_ = true;
      // The move is spelled out because g.entry is a member of a local, which a return statement
      // would copy. An unfinished comment block at the end of the input gives none.
      if (g.entry.has_msgid()) return std::move(g.entry);
      return std::nullopt;
    }
    const std::string_view line = lines_.line();
    if (is_blank(line)) {
      if (g.entry.has_msgid()) return std::move(g.entry);
      // A blank line after comments without a msgid drops them, and the line count, byte count and
      // start line begin again with them.
      g = Gathering();
      continue;
    }
    if (starts_next_entry(g, line)) {
      carried_ = true;
      // The line number and raw size are saved with the text because count_line has to charge this
      // line to the next entry, not to the one returned now.
      carried_line_.assign(line);
      carried_number_ = lines_.line_number();
      carried_raw_bytes_ = lines_.raw_bytes();
      return std::move(g.entry);
    }
    count_line(g, lines_.line_number(), lines_.raw_bytes());
    apply_line(g, line, lines_.line_number());
  }
}

// Appends the decoded literal to `out`, which is how continuation lines build up one text. A
// keyword line that replaces a field must therefore clear it first.
void PoEntryReader::decode_into(std::string& out, std::string_view literal,
                                std::uint64_t line_number) {
  if (out.empty() && may_hold_placeholder(literal)) out.reserve(literal.size() + kProjectionRoom);
  if (auto error = unescape_po_literal(literal, out))
    throw_literal_error(*error, literal, lines_.location(line_number));
}

// Sorts one line by its marker. Comment lines leave g.field alone, so a string line after a
// comment still continues the field read before it.
void PoEntryReader::apply_line(Gathering& g, std::string_view line, std::uint64_t line_number) {
  NativePoEntry& e = g.entry;
  bool obsolete_line = false;
  while (starts_with(line, "#~")) {
    // One "#~" line marks the whole entry obsolete; nothing sets the flag back.
    e.obsolete = true;
    obsolete_line = true;
    line.remove_prefix(2);
    if (starts_with(line, "|")) {
      // "#~|": a previous value of an obsolete entry, as msgmerge --previous writes it.
      append_bounded(e.previous, trim_start(line.substr(1)), "previous-line", line_number);
      return;
    }
    line = trim_start(line);
    if (line.empty()) return;
  }
  // The two-character markers are tested before the plain "#", which would match all of them.
  if (starts_with(line, "#|")) {
    append_bounded(e.previous, trim_start(line.substr(2)), "previous-line", line_number);
  } else if (starts_with(line, "#.")) {
    append_bounded(e.extracted_comments, trim_start(line.substr(2)), "extracted-comment",
                   line_number);
  } else if (starts_with(line, "#:")) {
    std::string_view rest = line.substr(2);
    // next_po_reference takes each reference off the front of `rest`, and the loop ends when it
    // finds no more.
    while (auto reference = next_po_reference(rest))
      append_bounded(e.references, std::move(*reference), "reference", line_number);
  } else if (starts_with(line, "#,")) {
    std::string_view rest = line.substr(2);
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      // For "#, fuzzy, c-format" the pieces are "fuzzy" and "c-format". Without a further comma
      // the piece is all that remains and `rest` becomes empty, which ends the loop. Empty pieces,
      // as between two commas, are dropped.
      const std::string_view piece = trim(rest.substr(0, comma));
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
      if (!piece.empty()) append_bounded(e.flags, piece, "flag", line_number);
    }
  } else if (starts_with(line, "#")) {
    append_bounded(e.translator_comments, trim_start(line.substr(1)), "translator-comment",
                   line_number);
  } else if (!apply_keyword(g, line, line_number)) {
    // A string line may be indented, unlike a keyword, which must stand at the start of the line
    // or right after "#~" and its White_Space.
    const std::string_view continuation = trim(line);
    if (!continuation.empty() && continuation.front() == '"') {
      std::string* target = nullptr;
      switch (g.field) {
        case Field::none:
          throw_error(ErrorCode::po_continuation_before_field, "");
        case Field::msgctxt:
          if (!e.msgctxt) e.msgctxt.emplace();
          target = &*e.msgctxt;
          break;
        case Field::msgid:
          target = &e.msgid;
          break;
        case Field::msgid_plural:
          target = &e.msgid_plural;
          break;
        case Field::msgstr:
          target = &e.msgstr;
          e.msgstr_lines.last = line_number;
          break;
        case Field::plural_form:
          target = &e.plural_forms[g.plural_index];
          plural_form_span(e, g.plural_index).last = line_number;
          break;
      }
      decode_into(*target, continuation, line_number);
    } else if (!obsolete_line) {
      // Unknown text after "#~" is passed over, but on a live line it is an error. The input is
      // first compared with other formats, so that the message can name the fitting reader instead
      // of a syntax error.
      if (auto other = other_format(lines_.head()))
        throw_error(ErrorCode::po_file_other_format, lines_.path(), other->name, other->reader);
      throw_error(ErrorCode::po_reader_syntax_unsupported, lines_.location(line_number),
                  placeholder::quote_display(line));
    }
  }
}

void PoEntryReader::check_translation(const NativePoEntry& e, std::string_view keyword,
                                      bool translated, std::uint64_t line_number) const {
  // A second translation would replace the first unseen, and one before any msgid belongs to
  // no message: msgfmt refuses both, so the reader does rather than lose the text.
  if (!e.has_msgid()) {
    throw_error(ErrorCode::po_translation_without_msgid, lines_.location(line_number),
                std::string(keyword));
  }
  if (translated) {
    throw_error(ErrorCode::po_translation_repeated, lines_.location(line_number),
                std::string(keyword), e.start_line);
  }
}

// Returns false, with the entry untouched, when the line holds no keyword. Otherwise it stores the
// literal and points g.field at the field that following string lines extend.
bool PoEntryReader::apply_keyword(Gathering& g, std::string_view line, std::uint64_t line_number) {
  NativePoEntry& e = g.entry;
  if (auto literal = strip_po_keyword(line, "msgctxt")) {
    std::string value;
    decode_into(value, *literal, line_number);
    e.msgctxt = std::move(value);
    g.field = Field::msgctxt;
  } else if (auto literal = strip_po_keyword(line, "msgid_plural")) {
    // Cleared because decode_into appends; a repeated keyword would otherwise join its text to the
    // earlier one.
    e.msgid_plural.clear();
    decode_into(e.msgid_plural, *literal, line_number);
    e.msgid_plural_line = line_number;
    g.field = Field::msgid_plural;
  } else if (auto literal = strip_po_keyword(line, "msgid")) {
    e.msgid.clear();
    decode_into(e.msgid, *literal, line_number);
    e.msgid_line = line_number;
    g.field = Field::msgid;
  } else if (auto form = match_plural_form(line)) {
    auto [index, text] = *form;
    auto slot = e.plural_forms.find(index);
    // Plain and indexed translations exclude each other, and an index may come once. The line
    // number is tested rather than the text, because an empty msgstr is still a translation.
    check_translation(e, "msgstr[" + std::to_string(index) + "]",
                      slot != e.plural_forms.end() || e.msgstr_lines.first != 0, line_number);
    if (slot == e.plural_forms.end()) {
      // Tested before the insertion, so the entry keeps at most plural_forms distinct indexes,
      // whatever their values and order.
      if (e.plural_forms.size() >= limits_.plural_forms) {
        throw_error(ErrorCode::po_entry_too_many_plural_forms, lines_.location(line_number),
                    e.start_line, limits_.plural_forms);
      }
      slot = e.plural_forms.emplace(index, std::string()).first;
    }
    slot->second.clear();
    decode_into(slot->second, text, line_number);
    plural_form_span(e, index) = {line_number, line_number};
    g.field = Field::plural_form;
    g.plural_index = index;
    // From here on a comment, msgctxt or msgid line opens the next entry, while a further
    // msgstr[n] still joins this one.
    g.msgstr_complete = e.has_msgid();
  } else if (auto literal = strip_po_keyword(line, "msgstr")) {
    check_translation(e, "msgstr", e.msgstr_lines.first != 0 || !e.plural_forms.empty(),
                      line_number);
    e.msgstr.clear();
    decode_into(e.msgstr, *literal, line_number);
    e.msgstr_lines = {line_number, line_number};
    g.field = Field::msgstr;
    g.msgstr_complete = e.has_msgid();
  } else {
    return false;
  }
  return true;
}

}  // namespace pavix::po
