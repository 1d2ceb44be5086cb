/*
 * Keeps translations in one SQLite table keyed by unit id, with the inline code places packed into
 * a text column. The constructor checks the limits, opens a transaction and prepares the
 * statements that the other methods reuse, so each method resets its statement after use. A stored
 * row starts untaken, consume marks it, and the extra queries look at what is left unmarked. After
 * close the statements are gone, so the spool can no longer be stored to or queried.
 */
#include "office/translation_spool.hpp"

#include "office/office_errors.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/text/utf8.hpp"

namespace pavix::office {

void validate_translation_limits(const TranslationLimits& limits) {
  if (limits.max_text_unit_chars < 1)
    throw_error(ErrorCode::office_limit_below_one, "max_text_unit_chars");
  if (limits.max_translation_units < 1)
    throw_error(ErrorCode::office_limit_below_one, "max_translation_units");
  if (limits.max_translation_bytes < 1)
    throw_error(ErrorCode::office_limit_below_one, "max_translation_bytes");
}

namespace {

// Lets the check run inside the initializer list. limits_ is declared before spool_, so a bad
// limit throws before the database is created.
const TranslationLimits& checked(const TranslationLimits& limits) {
  validate_translation_limits(limits);
  return limits;
}

// Code places as stored: "<offset>,<length of the id>:<id>" one after another.
std::string encode_codes(const std::vector<CodePlace>& codes) {
  // Places (5, "b1") and (9, "x") become "5,2:b19,1:x". The length in front of each id lets an id
  // contain commas, colons or digits without confusing the decoder.
  std::string out;
  for (const CodePlace& code : codes) {
    out += std::to_string(code.offset);
    out += ',';
    out += std::to_string(code.ref.size());
    out += ':';
    out += code.ref;
  }
  return out;
}

// Leaves the position just behind the end mark. Digits are not checked, so the input must come
// from encode_codes.
std::size_t read_number(std::string_view text, std::size_t& at, char end) {
  std::size_t value = 0;
  while (at < text.size() && text[at] != end) value = value * 10 + (text[at++] - '0');
  ++at;
  return value;
}

std::vector<CodePlace> decode_codes(std::string_view text) {
  std::vector<CodePlace> out;
  std::size_t at = 0;
  while (at < text.size()) {
    CodePlace& code = out.emplace_back();
    code.offset = read_number(text, at, ',');
    const std::size_t length = read_number(text, at, ':');
    code.ref = std::string(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

TranslationSpool::TranslationSpool(const TranslationLimits& limits) : limits_(checked(limits)) {
  // One transaction from loading to close: nothing here needs to outlive the export, and
  // without it every statement would lock, write and unlock the database file.
  spool_.execute("BEGIN");
  spool_.execute(
      "CREATE TABLE translations (unit_id TEXT PRIMARY KEY, target TEXT NOT NULL, "
      "codes TEXT NOT NULL, consumed INTEGER NOT NULL DEFAULT 0)");
  // A conflict updates the existing row, which keeps its rowid. A replaced translation therefore
  // holds its first place in the order used by first_extra_.
  insert_ = spool_.prepare(
      "INSERT INTO translations (unit_id, target, codes, consumed) VALUES (?, ?, ?, 0) "
      "ON CONFLICT(unit_id) DO UPDATE SET target = excluded.target, codes = excluded.codes, "
      "consumed = 0");
  select_ = spool_.prepare("SELECT target, codes FROM translations WHERE unit_id = ?");
  mark_ = spool_.prepare("UPDATE translations SET consumed = 1 WHERE unit_id = ?");
  count_ = spool_.prepare("SELECT COUNT(*) FROM translations WHERE consumed = 0");
  first_extra_ =
      spool_.prepare("SELECT unit_id FROM translations WHERE consumed = 0 ORDER BY rowid LIMIT 1");
}

// The limits are tested before the insert, so a refused translation is not written. The id, text
// and packed codes all count as bytes: id "docx:body:p/0" (13), text "Hallo" (5) and codes
// "0,2:b1" (6) add 24.
void TranslationSpool::store(std::string_view unit_id, std::string_view text,
                             const std::vector<CodePlace>& codes) {
  if (static_cast<std::int64_t>(text::code_point_count(text)) > limits_.max_text_unit_chars)
    throw_error(ErrorCode::office_translation_too_long);
  if (++stored_ > limits_.max_translation_units)
    throw_error(ErrorCode::office_translations_too_many, "max_translation_units",
                limits_.max_translation_units);
  const std::string encoded = encode_codes(codes);
  bytes_ += static_cast<std::int64_t>(unit_id.size() + text.size() + encoded.size());
  if (bytes_ > limits_.max_translation_bytes)
    throw_error(ErrorCode::office_translations_too_many, "max_translation_bytes",
                limits_.max_translation_bytes);
  insert_.bind_text(1, unit_id);
  insert_.bind_text(2, text);
  insert_.bind_text(3, encoded);
  insert_.step();
  insert_.reset();
}

std::optional<Translation> TranslationSpool::lookup(std::string_view unit_id) {
  select_.bind_text(1, unit_id);
  std::optional<Translation> found;
  if (select_.step()) {
    found.emplace();
    found->text = select_.column_text(0);
    found->codes = decode_codes(select_.column_text(1));
  }
  // The columns are copied out before the reset, which ends the current row.
  select_.reset();
  return found;
}

// Taking the same id twice returns the translation both times; the mark is simply set again. An
// unknown id changes nothing.
std::optional<Translation> TranslationSpool::consume(std::string_view unit_id) {
  std::optional<Translation> found = lookup(unit_id);
  if (found) {
    mark_.bind_text(1, unit_id);
    mark_.step();
    mark_.reset();
  }
  return found;
}

std::int64_t TranslationSpool::extra_count() {
  count_.step();
  const std::int64_t count = count_.column_int(0);
  count_.reset();
  return count;
}

std::optional<std::string> TranslationSpool::first_extra() {
  std::optional<std::string> found;
  if (first_extra_.step()) found.emplace(first_extra_.column_text(0));
  first_extra_.reset();
  return found;
}

void TranslationSpool::close() {
  // The statements are released before the connection, since SQLite does not fully close one that
  // still has prepared statements. No commit is made, so the rows are discarded with the
  // transaction.
  first_extra_ = io::Statement();
  insert_ = io::Statement();
  select_ = io::Statement();
  mark_ = io::Statement();
  count_ = io::Statement();
  spool_.close();
}

}  // namespace pavix::office
