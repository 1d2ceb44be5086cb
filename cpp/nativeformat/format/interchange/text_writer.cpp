/*
 * Writes a document header and unit blocks as interchange text, one statement per line. The
 * writers of fields and opening lines work out the line's length first and ask admit, so a line
 * over the limit is left out whole rather than cut. The first refusal or output failure turns the
 * later writers into no-ops, which lets the two functions at the end run through their fields and
 * ask for the result once. Nothing here takes back lines already put, so a caller has to look at
 * that result before using the text.
 */
#include "interchange/text_writer.hpp"

#include <limits>
#include <string>

#include "interchange/limits.hpp"
#include "interchange/written_form.hpp"

namespace pavix::interchange {
namespace {

using namespace unit;

// Saturates at the largest value instead of wrapping, so a huge sum cannot come out small and pass
// the limit.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// Counts the characters of the decimal form, sign included. For -120 the count starts at 2 and 120
// is divided to 12 and then 1, giving 4; zero skips the loop and gives 1.
std::uint64_t digit_count(std::int64_t value) {
  // Negating as unsigned also works for the smallest int64_t, whose positive counterpart does not
  // fit in the signed type.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint64_t digits = value < 0 ? 2 : 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}

// The statement writers over one output; each is a no-op once a statement has failed.
class Statements {
 public:
  explicit Statements(OutputBuffer& out) : out_(out) {}

  std::optional<failure::WriterError> result() const {
    if (refused_) return *refused_;
    if (out_.error()) return failure::WriterError{*out_.error()};
    return std::nullopt;
  }

  // Skips the length limit, so callers should pass only short text; here that is two fixed lines
  // and an empty one.
  void raw_line(std::string_view text) {
    if (stopped()) return;
    out_.put(text);
    out_.put('\n');
  }

  void block_open(std::uint64_t level, std::string_view name, const std::string* label = nullptr) {
    std::uint64_t label_length = label ? escaped_string_length(*label) : 0;
    // Two bytes of indentation per level, the name and " {", then a space and the label if there
    // is one. The line break is not counted, here or in the other writers.
    std::uint64_t length = add(2 * level + name.size() + 2, label ? add(1, label_length) : 0);
    if (!admit(length)) return;
    out_.put_indentation(level);
    out_.put(name);
    if (label) {
      out_.put(' ');
      out_.put_quoted(*label, label_length);
    }
    out_.put(" {\n");
  }

  void block_close(std::uint64_t level) {
    if (stopped()) return;
    out_.put_indentation(level);
    out_.put("}\n");
  }

  void text_field(std::uint64_t level, std::string_view name, std::string_view text) {
    const std::uint64_t text_length = escaped_string_length(text);
    // The 3 is for " = "; quotes get no term of their own, so escaped_string_length has to include
    // them.
    if (!admit(add(2 * level + name.size() + 3, text_length))) return;
    out_.put_indentation(level);
    out_.put(name);
    out_.put(" = ");
    out_.put_quoted(text, text_length);
    out_.put('\n');
  }

  void optional_text(std::uint64_t level, std::string_view name,
                     const std::optional<std::string>& text) {
    if (text) text_field(level, name, *text);
  }

  void integer_field(std::uint64_t level, std::string_view name, std::int64_t value) {
    // For max_length = 120 at level 2 this is 4 + 10 + 3 + 3 = 20. Plain addition is enough, as
    // the names are short literals and a number has at most 20 characters.
    if (!admit(2 * level + name.size() + 3 + digit_count(value))) return;
    out_.put_indentation(level);
    out_.put(name);
    out_.put(" = ");
    out_.put_integer(value);
    out_.put('\n');
  }

  void optional_integer(std::uint64_t level, std::string_view name,
                        const std::optional<std::int64_t>& value) {
    if (value) integer_field(level, name, *value);
  }

  // The word goes out bare, with neither quotes nor escaping, so it must already be a valid
  // identifier; the callers pass names of enum values.
  void word_field(std::uint64_t level, std::string_view name, std::string_view word) {
    if (!admit(2 * level + name.size() + 3 + word.size())) return;
    out_.put_indentation(level);
    out_.put(name);
    out_.put(" = ");
    out_.put(word);
    out_.put('\n');
  }

  void list_field(std::uint64_t level, std::string_view name,
                  const std::vector<std::string>& items) {
    // The 5 covers " = [" and "]", and each item after the first adds 2 for ", ". An empty list
    // comes out as [], so callers that want no line must test first.
    std::uint64_t length = 2 * level + name.size() + 5;
    for (std::size_t i = 0; i < items.size(); ++i) {
      length = add(length, add(escaped_string_length(items[i]), i == 0 ? 0 : 2));
    }
    if (!admit(length)) return;
    out_.put_indentation(level);
    out_.put(name);
    out_.put(" = [");
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i != 0) out_.put(", ");
      out_.put_quoted(items[i], escaped_string_length(items[i]));
    }
    out_.put("]\n");
  }

  void keyed_pairs(std::uint64_t level, std::string_view word, const StringPairs& pairs) {
    for (const auto& [key, value] : pairs) {
      const std::uint64_t key_length = escaped_string_length(key);
      const std::uint64_t value_length = escaped_string_length(value);
      // The 4 is the space before the key and " = ". A refusal ends the loop, as no later pair
      // could be written either.
      if (!admit(add(add(2 * level + word.size() + 4, key_length), value_length))) return;
      out_.put_indentation(level);
      out_.put(word);
      out_.put(' ');
      out_.put_quoted(key, key_length);
      out_.put(" = ");
      out_.put_quoted(value, value_length);
      out_.put('\n');
    }
  }

  // The parts keep their order, one line each, with the flag `code` choosing the statement name.
  // With no parts there is no block at all.
  void parts_block(std::uint64_t level, std::string_view name, const SegmentParts& parts) {
    if (parts.empty()) return;
    block_open(level, name);
    for (const SegmentPart& part : parts)
      text_field(level + 1, part.code ? "code" : "text", part.value);
    block_close(level);
  }

  void tag_entry(std::uint64_t level, std::string_view name, const std::string& key,
                 const TagMapEntry& entry) {
    block_open(level, name, &key);
    text_field(level + 1, "id", entry.id);
    word_field(level + 1, "type", unit::tag_kind_name(entry.kind));
    keyed_pairs(level + 1, "attribute", entry.attributes);
    if (!entry.attribute_data.empty())
      text_field(level + 1, "attribute_data", entry.attribute_data);
    // Zero is left out, so a reader has to take a missing `position` or `order` as 0.
    if (entry.position != 0) integer_field(level + 1, "position", entry.position);
    if (entry.order != 0) integer_field(level + 1, "order", entry.order);
    optional_text(level + 1, "pair_id", entry.pair_id);
    optional_text(level + 1, "original_name", entry.original_name);
    optional_text(level + 1, "original_text", entry.original_text);
    block_close(level);
  }

  void plural_block(std::uint64_t level, const PluralRecord& plural) {
    block_open(level, "plural");
    text_field(level + 1, "variant", plural.variant);
    optional_integer(level + 1, "count", plural.count);
    if (plural.category) word_field(level + 1, "category", plural_category_name(*plural.category));
    keyed_pairs(level + 1, "extension", plural.extensions);
    block_close(level);
  }

  void meta_block(std::uint64_t level, const MetaRecord& meta) {
    if (meta.empty()) return;
    block_open(level, "meta");
    optional_integer(level + 1, "usage_count", meta.usage_count);
    optional_text(level + 1, "last_used", meta.last_used);
    optional_text(level + 1, "first_used", meta.first_used);
    optional_text(level + 1, "created", meta.created);
    optional_text(level + 1, "updated", meta.updated);
    optional_integer(level + 1, "max_length", meta.max_length);
    optional_integer(level + 1, "min_length", meta.min_length);
    keyed_pairs(level + 1, "extension", meta.extensions);
    block_close(level);
  }

  void comment_blocks(std::uint64_t level, const CommentRecords& comments) {
    for (const CommentRecord& comment : comments) {
      block_open(level, "comment");
      text_field(level + 1, "context", comment.context);
      optional_text(level + 1, "timestamp", comment.timestamp);
      // The block is written whenever the origin is present, even with all its fields absent, so
      // its presence is kept in the text.
      if (comment.origin) {
        block_open(level + 1, "origin");
        optional_text(level + 2, "system", comment.origin->system);
        optional_text(level + 2, "project", comment.origin->project);
        optional_text(level + 2, "creator_id", comment.origin->creator_id);
        keyed_pairs(level + 2, "extension", comment.origin->extensions);
        block_close(level + 1);
      }
      optional_text(level + 1, "context_key", comment.context_key);
      keyed_pairs(level + 1, "extension", comment.extensions);
      block_close(level);
    }
  }

  void context_block(std::string_view name, const AdjacentContextRecord& context) {
    block_open(1, name);
    optional_text(2, "unit_id", context.unit_id);
    optional_text(2, "source", context.source);
    optional_text(2, "target", context.target);
    keyed_pairs(2, "extension", context.extensions);
    block_close(1);
  }

  void status_field(std::uint64_t level, const std::optional<NativeStatus>& status) {
    if (status) word_field(level, "status", status_name(*status));
  }

  void target_block(const TargetRecord& target) {
    block_open(1, "target", &target.locale);
    optional_text(2, "text", target.text);
    status_field(2, target.status);
    if (target.tags) {
      block_open(2, "tags");
      for (const auto& [key, entry] : target.tags->tag_map) tag_entry(3, "tag", key, entry);
      parts_block(3, "parts", target.tags->parts);
      block_close(2);
    }
    if (target.plural) plural_block(2, *target.plural);
    meta_block(2, target.meta);
    comment_blocks(2, target.comments);
    keyed_pairs(2, "extension", target.extensions);
    block_close(1);
  }

  // Both halves share one block, so entries are told apart by the names `source_tag` and
  // `target_tag`, while a target block uses plain `tag`.
  void tags_block(const TagsRecord& tags) {
    block_open(1, "tags");
    for (const auto& [key, entry] : tags.source_tag_map) tag_entry(2, "source_tag", key, entry);
    for (const auto& [key, entry] : tags.target_tag_map) tag_entry(2, "target_tag", key, entry);
    parts_block(2, "source_parts", tags.source_parts);
    parts_block(2, "target_parts", tags.target_parts);
    block_close(1);
  }

 private:
  bool stopped() const { return refused_.has_value() || out_.failed(); }

  // False (and the statement is not written) after a failure or for a line over the limit.
  bool admit(std::uint64_t length) {
    // A line of exactly kMaxCanonicalLineBytes passes. Only the first refusal is stored, as
    // `stopped` turns back every later call.
    if (stopped()) return false;
    if (length <= kMaxCanonicalLineBytes) return true;
    refused_ = failure::LineTooLong{length, kMaxCanonicalLineBytes};
    return false;
  }

  OutputBuffer& out_;
  std::optional<failure::WriterError> refused_;
};

}  // namespace

std::optional<failure::WriterError> write_interchange_header(OutputBuffer& out,
                                                             const DocumentHeader& header) {
  Statements s(out);
  s.raw_line("@pavix 1");
  s.raw_line("document {");
  // Written even when empty, since the document block requires it when read back.
  s.text_field(1, "source_locale", header.source_locale);
  s.optional_text(1, "target_locale", header.target_locale);
  if (!header.target_locales.empty()) s.list_field(1, "target_locales", header.target_locales);
  // The text stays silent about "0.1", so a reader has to assume that value when the line is
  // missing.
  if (header.format_version != "0.1") s.text_field(1, "format_version", header.format_version);
  if (!header.export_origin.empty()) s.text_field(1, "export_origin", header.export_origin);
  if (!header.export_timestamp.empty()) {
    s.text_field(1, "export_timestamp", header.export_timestamp);
  }
  s.optional_text(1, "source_language", header.source_language);
  s.optional_text(1, "target_language", header.target_language);
  if (!header.target_languages.empty()) {
    s.list_field(1, "target_languages", header.target_languages);
  }
  s.keyed_pairs(1, "extension", header.extensions);
  s.block_close(0);
  return s.result();
}

std::optional<failure::WriterError> write_unit_block(OutputBuffer& out, std::string_view unit_id,
                                                     const UnitRecord& unit) {
  Statements s(out);
  // block_open takes a pointer to a std::string, so the view needs an owned copy that lives
  // through the call.
  const std::string label(unit_id);
  // The empty line goes before the unit, so it separates units from the header and from each other
  // and none trails at the end.
  s.raw_line("");
  s.block_open(0, "unit", &label);
  s.text_field(1, "source", unit.source);
  s.optional_text(1, "target", unit.target);
  for (const TargetRecord& target : unit.targets) s.target_block(target);
  if (unit.plural) s.plural_block(1, *unit.plural);
  if (unit.tags) s.tags_block(*unit.tags);
  s.meta_block(1, unit.meta);
  s.status_field(1, unit.status);
  s.comment_blocks(1, unit.comments);
  if (unit.previous_context) s.context_block("previous_context", *unit.previous_context);
  if (unit.next_context) s.context_block("next_context", *unit.next_context);
  s.keyed_pairs(1, "extension", unit.extensions);
  s.block_close(0);
  return s.result();
}

}  // namespace pavix::interchange
