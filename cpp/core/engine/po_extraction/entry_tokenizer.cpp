/*
 * Reads physical lines and assembles them into entries, one for each call of next(). Each line is
 * counted against the entry's limits by take_line() and then sorted by its prefix in apply_line(),
 * which fills the entry under construction. The field of the last keyword is remembered, so that
 * quoted lines after it extend the right text. When an entry ends, all the state kept for it is
 * reset together; a failure closes the input and passes the error on.
 */
#include "po_extraction/entry_tokenizer.hpp"

#include <algorithm>

#include "pavix/common/error_table.hpp"
#include "pavix/po/input_hint.hpp"
#include "pavix/po/literal.hpp"
#include "po/unsigned_decimal.hpp"
#include "po_extraction/interpreter_text.hpp"

namespace pavix::po_extraction {

bool PoEntry::is_fuzzy() const {
  // Matches the whole flag exactly; extend_flags() has already stripped the white space around it.
  return std::find(flags.begin(), flags.end(), "fuzzy") != flags.end();
}

PoEntryTokenizer::PoEntryTokenizer(std::unique_ptr<io::ByteSource> source, std::string path,
                                   TokenizerLimits limits)
    : lines_(std::move(source), std::move(path), limits.line_bytes), limits_(limits) {}

void PoEntryTokenizer::close() {
  finished_ = true;
  lines_.close();
}

std::string PoEntryTokenizer::location() const {
  return lines_.location(lines_.number());
}

void PoEntryTokenizer::exceeded(std::uint64_t limit, std::string_view what) const {
  throw_error(ErrorCode::po_entry_count_limit, location(), limit, what);
}

std::optional<PoEntry> PoEntryTokenizer::next() {
  if (finished_) return std::nullopt;
  try {
    return read_entry();
  } catch (...) {
    // Closing sets finished_, so a caller that goes on after the error gets the end and not the
    // rest of a half-read entry.
    close();
    throw;
  }
}

std::optional<PoEntry> PoEntryTokenizer::read_entry() {
  // Hands out the entry if a keyword line was seen and resets the state in either case. A new
  // per-entry member has to be reset here too, or it leaks into the next entry.
  auto finish_entry = [&]() -> std::optional<PoEntry> {
    std::optional<PoEntry> done;
    if (has_fields_) done = std::move(entry_);
    entry_ = PoEntry();
    field_ = Field::none;
    plural_index_.clear();
    has_fields_ = false;
    has_msgid_ = false;
    msgstr_seen_ = false;
    translated_ = false;
    entry_bytes_ = 0;
    entry_lines_ = 0;
    return done;
  };
  while (lines_.next()) {
    const std::string_view line = lines_.text();
    if (is_blank(line)) {
      // Repeated blank lines, or a comment block standing alone, give no entry here, and reading
      // goes on.
      if (auto done = finish_entry()) return done;
      continue;
    }
    if (translated_ && starts_next_entry(line)) {
      // A message needs no blank line before the next: msgfmt reads on, and so does this.
      std::optional<PoEntry> done = finish_entry();
      // This line already belongs to the next entry and the next call will move past it, so it is
      // applied now, after the reset.
      take_line(line);
      return done;
    }
    take_line(line);
  }
  // The last entry needs no blank line after it: it is returned here, and the following call
  // reports the end.
  finished_ = true;
  return finish_entry();
}

bool PoEntryTokenizer::starts_next_entry(std::string_view line) {
  // As the native reader judges it: a comment, msgctxt or msgid after a translation, an
  // obsolete line by what follows its "#~".
  bool obsolete = false;
  // The prefix may be repeated, so it is stripped until none is left. "#~ msgid" then starts an
  // entry, while "#~ msgstr[1]" goes on with the current one.
  while (line.starts_with("#~")) {
    obsolete = true;
    line.remove_prefix(2);
    if (line.starts_with("|")) return true;
    line = strip_start(line);
  }
  // A bare "#~" says nothing about what follows, so it does not end the entry.
  if (line.empty()) return !obsolete;
  // The space after the keyword matters: without it "msgid_plural" would match as well.
  return line.starts_with("#") || line.starts_with("msgctxt ") || line.starts_with("msgid ");
}

void PoEntryTokenizer::take_line(std::string_view line) {
  // Depends on entry_lines_ still being zero, so it has to come before the count is raised.
  // Comment lines count too, which makes this the line of a leading comment if there is one.
  if (entry_lines_ == 0) entry_.first_line = lines_.number();
  entry_bytes_ += lines_.raw_bytes();
  ++entry_lines_;
  // An entry of exactly the limit passes. Both checks come before the line is applied, so a line
  // over the limit adds nothing to the entry.
  if (entry_bytes_ > limits_.entry_bytes) exceeded(limits_.entry_bytes, "byte raw-input");
  if (entry_lines_ > limits_.entry_lines) exceeded(limits_.entry_lines, "line");
  apply_line(line);
}

void PoEntryTokenizer::apply_line(std::string_view line) {
  if (line.starts_with("#~")) {
    // One such line marks the whole entry, even if its other lines lack the prefix.
    entry_.obsolete = true;
    line = strip_start(line.substr(2));
    if (line.empty()) return;
    if (line.starts_with("|")) {
      // A previous value of an obsolete entry, as msgmerge --previous writes it ("#~| msgid").
      append_bounded(entry_.previous, strip(line.substr(1)), "previous-line");
      return;
    }
  }
  // The two-character comment kinds have to be tested before the plain "#", which would take them
  // all as translator comments.
  if (line.starts_with("#,")) {
    extend_flags(line.substr(2));
  } else if (line.starts_with("#:")) {
    extend_occurrences(line.substr(2));
  } else if (line.starts_with("#|")) {
    append_bounded(entry_.previous, strip(line.substr(2)), "previous-line");
  } else if (line.starts_with("#.")) {
    append_bounded(entry_.comment_lines, strip(line.substr(2)), "extracted-comment");
  } else if (line.starts_with("#")) {
    append_bounded(entry_.tcomment_lines, strip(line.substr(1)), "translator-comment");
  } else if (apply_keyword(line)) {
    has_fields_ = true;
  } else if (line.starts_with("\"")) {
    append_continuation(strip(line));
  } else {
    // Looked into just when a line fits no PO syntax, so that a file of another known format is
    // named as such and not reported as a syntax fault.
    if (auto other = po::other_format(lines_.head()))
      throw_error(ErrorCode::po_file_other_format, lines_.path(), other->name, other->reader);
    throw_error(ErrorCode::po_syntax_unsupported, location(), line);
  }
}

bool PoEntryTokenizer::apply_keyword(std::string_view line) {
  auto keyword = [&](std::string_view word, Field field, std::string& out) {
    if (!line.starts_with(word)) return false;
    // Clearing first makes a repeated msgid, msgid_plural or msgctxt line replace the earlier
    // text, whereas continuation lines append to it.
    out.clear();
    decode_into(out, strip(line.substr(word.size())));
    field_ = field;
    return true;
  };
  if (line.starts_with("msgctxt ")) {
    // Created before decoding, so that `msgctxt ""` leaves a context that is present but empty.
    if (!entry_.msgctxt) entry_.msgctxt.emplace();
    keyword("msgctxt ", Field::msgctxt, *entry_.msgctxt);
    return true;
  }
  if (keyword("msgid_plural ", Field::msgid_plural, entry_.msgid_plural)) return true;
  if (keyword("msgid ", Field::msgid, entry_.msgid)) {
    has_msgid_ = true;
    return true;
  }
  if (line.starts_with("msgstr ")) {
    // Here any earlier translation counts as a repeat, a msgstr[n] included, so an entry cannot
    // mix the two forms.
    check_translation("msgstr", translated_);
    keyword("msgstr ", Field::msgstr, entry_.msgstr);
    msgstr_seen_ = translated_ = true;
    return true;
  }
  constexpr std::string_view kPlural = "msgstr[";
  if (!line.starts_with(kPlural)) return false;
  // "msgstr[" digits "]" white space, then the literal.
  std::string_view rest = line.substr(kPlural.size());
  const auto digits = decimal_digit_run(rest);
  // Returning false sends the line to the last branch of apply_line(), which refuses it as
  // unsupported. The run's length as written locates the bracket, while its value is the index
  // that is stored.
  if (!digits || digits->length >= rest.size() || rest[digits->length] != ']') return false;
  // Plural indexes are unsigned 32-bit numbers, as the native PO reader and the catalogue
  // writers hold them; a larger one makes no plural line.
  if (!po::parse_unsigned32(digits->value)) return false;
  rest.remove_prefix(digits->length + 1);
  if (space_length_at(rest, 0) == 0) return false;
  const auto& forms = entry_.msgstr_plural;
  // Different indexes may follow each other: after msgstr[0], a msgstr[1] is accepted, but a
  // second msgstr[0] or any msgstr[n] after a plain msgstr is refused.
  const bool held = msgstr_seen_ || std::any_of(forms.begin(), forms.end(), [&](const auto& form) {
                      return form.index == digits->value;
                    });
  check_translation("msgstr[" + digits->value + "]", held);
  translated_ = true;
  std::string text;
  decode_into(text, strip(rest));
  plural_slot(digits->value) = std::move(text);
  // Remembered for continuation lines, which carry no index of their own.
  plural_index_ = digits->value;
  field_ = Field::msgstr_plural;
  return true;
}

void PoEntryTokenizer::check_translation(std::string_view keyword, bool repeated) const {
  // A second translation would replace the first unseen, and one before any msgid belongs to
  // no message: msgfmt refuses both, as the native reader does.
  if (!has_msgid_)
    throw_error(ErrorCode::po_translation_without_msgid, location(), std::string(keyword));
  if (repeated) {
    throw_error(ErrorCode::po_translation_repeated, location(), std::string(keyword),
                entry_.first_line);
  }
}

// Finds the form by a linear search, which keeps the order of first appearance; the limit applies
// when a new index is added. The reference is valid until another form is added.
std::string& PoEntryTokenizer::plural_slot(const std::string& index) {
  auto& forms = entry_.msgstr_plural;
  for (auto& form : forms)
    if (form.index == index) return form.text;
  if (forms.size() >= limits_.plural_forms) exceeded(limits_.plural_forms, "plural-form");
  forms.push_back({index, {}});
  return forms.back().text;
}

void PoEntryTokenizer::append_continuation(std::string_view line) {
  std::string* target = nullptr;
  // Comment lines leave field_ alone, so a comment between a msgid and its quoted continuation
  // does not break the text. A blank line resets it, and a quoted line after that is refused.
  switch (field_) {
    case Field::none:
      throw_error(ErrorCode::po_continuation_before_field, location());
    case Field::msgctxt:
      if (!entry_.msgctxt) entry_.msgctxt.emplace();
      target = &*entry_.msgctxt;
      break;
    case Field::msgid:
      target = &entry_.msgid;
      break;
    case Field::msgid_plural:
      target = &entry_.msgid_plural;
      break;
    case Field::msgstr:
      target = &entry_.msgstr;
      break;
    case Field::msgstr_plural:
      target = &plural_slot(plural_index_);
      break;
  }
  // Appends, so `msgid ""` followed by "Hello " and "world" reads "Hello world".
  decode_into(*target, line);
}

void PoEntryTokenizer::append_bounded(std::vector<std::string>& list, std::string_view value,
                                      const char* name) {
  // The limit holds for each list by itself: flags, previous lines and the two kinds of comment
  // are counted apart.
  if (list.size() >= limits_.repeated_fields) exceeded(limits_.repeated_fields, name);
  list.emplace_back(value);
}

void PoEntryTokenizer::extend_flags(std::string_view value) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view piece = strip(value.substr(0, comma));
    // The last piece has no comma and empties the value, which ends the loop. "fuzzy,, c-format"
    // gives two flags, since the empty piece is dropped.
    value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
    if (!piece.empty()) append_bounded(entry_.flags, piece, "flag");
  }
}

void PoEntryTokenizer::extend_occurrences(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size()) {
    if (std::size_t n = space_length_at(value, at)) {
      at += n;
      continue;
    }
    std::size_t end = at;
    while (end < value.size() && space_length_at(value, end) == 0) ++end;
    const std::string_view token = value.substr(at, end - at);
    at = end;
    if (entry_.occurrences.size() >= limits_.repeated_fields)
      exceeded(limits_.repeated_fields, "reference");
    // The last colon counts, so a path may contain colons itself: "x:a.c:12" gives "x:a.c" and
    // "12". A token such as "a.c:foo" is kept whole as a path without a line.
    const std::size_t colon = token.rfind(':');
    if (colon != std::string_view::npos && is_digit_text(token.substr(colon + 1))) {
      entry_.occurrences.push_back(
          {std::string(token.substr(0, colon)), std::string(token.substr(colon + 1))});
    } else {
      entry_.occurrences.push_back({std::string(token), {}});
    }
  }
}

void PoEntryTokenizer::decode_into(std::string& out, std::string_view literal) const {
  const auto error = po::unescape_po_literal(literal, out, po::HexEscapes::code_points);
  if (!error) return;
  // Unquoted values are shown as repr() shows them, as the other syntax faults are.
  if (error->fault == po::LiteralFault::not_quoted)
    throw_error(ErrorCode::po_literal_invalid, location(), literal);
  po::throw_literal_error(*error, literal, location());
}

}  // namespace pavix::po_extraction
