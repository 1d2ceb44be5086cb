/*
 * Decodes the body of a document or unit block, line by line, into a record by recursive descent.
 * Each block method of Decoder runs for_each_statement with a handler that picks the field by
 * name, and a nested block is read to its closing brace inside that handler, so the outer loop
 * resumes after it. Names already seen and map keys are tracked in locals of the method, so they
 * apply to one block at a time. The first diagnostic travels up through all levels and the partly
 * filled record is dropped. Required fields are checked once the block has closed.
 */
#include "interchange/record_decoding.hpp"

#include <optional>
#include <string>
#include <utility>

#include "interchange/display_form.hpp"
#include "interchange/statement_checks.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::interchange {
namespace {

using namespace unit;

using KeySet = SmallKeySet;

template <class T>
bool is(const Statement& statement) {
  return std::holds_alternative<T>(statement.form);
}

// Reads the statements of one block and hands each to `handle` until the closing brace,
// whose span lands in `closing`. One Statement serves the whole block: each line is parsed
// into it, and `handle` moves out the value it keeps.
template <class Handle>
SyntaxCheck for_each_statement(LineSource& source, std::uint64_t depth, std::string_view block,
                               TextSpan& closing, Handle&& handle) {
  Statement statement;
  for (;;) {
    auto read = next_block_statement(source, depth, block, statement, closing);
    if (!read.ok()) return std::move(read).error();
    // An empty answer means the block has ended and `closing` is set; callers may use that span
    // only after this success.
    if (!read.value()) return std::nullopt;
    // The handler may itself read from the source. A nested block has to be consumed completely
    // here, because the next round expects a statement at this block's own depth again.
    if (SyntaxCheck failure = handle(statement)) return failure;
  }
}

// An absent field has no line of its own, so callers pass the span of the block's closing brace.
SyntaxDiagnostic missing_field(std::string_view block, std::string_view field, const TextSpan& at) {
  return {std::string(block) + " block is missing required field " + quoted_display_form(field), at,
          DiagnosticKind::missing_field};
}

SyntaxDiagnostic invalid_value(std::string_view field, std::string_view identifier,
                               const TextSpan& at) {
  return {"invalid " + std::string(field) + " value " + quoted_display_form(identifier), at,
          DiagnosticKind::invalid_enum_value};
}

// The field rule: once per block, a property, a value of the field's kind.
SyntaxResult<PropertyValue> field_value(Statement& statement, SeenFieldNames& seen) {
  // Repetition is tested before the form and kind of the value, so a second field that also has a
  // wrong value is reported as a duplicate. The name is recorded here too, which is what the later
  // `seen.contains` tests for required fields rely on.
  if (auto repeated = check_duplicate_field(seen, statement.name, statement.span)) {
    return std::move(*repeated);
  }
  return expect_property(std::move(statement));
}

// Chains three checks: not repeated, a property, a quoted string. The span is copied up front
// because the statement is handed over on the way, and `into` is written only after all three have
// passed.
SyntaxCheck text_field(Statement& statement, SeenFieldNames& seen, std::string& into) {
  const std::string& name = statement.name;  // only the value is moved out
  const TextSpan span = statement.span;
  auto value = field_value(statement, seen);
  if (!value.ok()) return std::move(value).error();
  auto text = expect_quoted_string(std::move(value).value(), name, span);
  if (!text.ok()) return std::move(text).error();
  into = std::move(text).value();
  return std::nullopt;
}

// Goes through the overload above with a local string, so `into` becomes engaged only for an
// accepted value. An absent field stays empty, which keeps it distinct from a field whose accepted
// text has no characters.
SyntaxCheck text_field(Statement& statement, SeenFieldNames& seen,
                       std::optional<std::string>& into) {
  std::string text;
  if (auto failure = text_field(statement, seen, text)) return failure;
  into = std::move(text);
  return std::nullopt;
}

SyntaxCheck integer_field(Statement& statement, SeenFieldNames& seen, std::int64_t& into) {
  const std::string& name = statement.name;  // only the value is moved out
  const TextSpan span = statement.span;
  auto value = field_value(statement, seen);
  if (!value.ok()) return std::move(value).error();
  auto number = expect_decimal_integer(std::move(value).value(), name, span);
  if (!number.ok()) return std::move(number).error();
  into = number.value();
  return std::nullopt;
}

// As with optional text, an accepted 0 engages `into` and so differs from a field that was not
// given.
SyntaxCheck integer_field(Statement& statement, SeenFieldNames& seen,
                          std::optional<std::int64_t>& into) {
  std::int64_t number = 0;
  if (auto failure = integer_field(statement, seen, number)) return failure;
  into = number;
  return std::nullopt;
}

// The list is replaced as a whole, not appended to; a second statement of the same name has
// already failed in field_value.
SyntaxCheck array_field(Statement& statement, SeenFieldNames& seen,
                        std::vector<std::string>& into) {
  const std::string& name = statement.name;  // only the value is moved out
  const TextSpan span = statement.span;
  auto value = field_value(statement, seen);
  if (!value.ok()) return std::move(value).error();
  auto items = expect_string_array(std::move(value).value(), name, span);
  if (!items.ok()) return std::move(items).error();
  into = std::move(items).value();
  return std::nullopt;
}

// An enumeration field: the identifier, looked up by `parse` (which answers `invalid` for an
// unknown name).
template <class Parse>
SyntaxCheck enum_field(Statement& statement, SeenFieldNames& seen, std::uint8_t& into, Parse parse,
                       std::uint8_t invalid) {
  const std::string& name = statement.name;  // only the value is moved out
  const TextSpan span = statement.span;
  auto value = field_value(statement, seen);
  if (!value.ok()) return std::move(value).error();
  auto identifier = expect_enum_identifier(std::move(value).value(), name, span);
  if (!identifier.ok()) return std::move(identifier).error();
  // The enumerations pass through as plain bytes, so one template serves statuses, plural
  // categories and tag kinds. Each caller supplies the byte its parser uses for an unknown name,
  // and converts the result itself where its record needs a typed value.
  const std::uint8_t parsed = parse(identifier.value());
  if (parsed == invalid) return invalid_value(name, identifier.value(), span);
  into = parsed;
  return std::nullopt;
}

// Two outcomes must not be confused. A name the parser does not know gives kInvalidStatus and
// fails in enum_field, while a name that parses to kUnknownStatus is accepted and leaves the
// record without a status, as if the field were absent. The field still counts as seen, so a
// second status is refused.
SyntaxCheck status_field(Statement& statement, SeenFieldNames& seen,
                         std::optional<NativeStatus>& into) {
  std::uint8_t parsed = 0;
  if (auto failure =
          enum_field(statement, seen, parsed, unit::parse_translation_status, kInvalidStatus)) {
    return failure;
  }
  if (parsed == kUnknownStatus) {
    into.reset();
  } else {
    into = static_cast<NativeStatus>(parsed);
  }
  return std::nullopt;
}

// The map-entry rule of `extension` and `attribute`.
SyntaxCheck map_entry(Statement& statement, StringPairs& pairs, KeySet& keys) {
  const TextSpan span = statement.span;
  auto entry = expect_named_property(std::move(statement));
  if (!entry.ok()) return std::move(entry).error();
  auto& [key, value] = entry.value();
  // The key is tested before the value's kind, so a repeated key with a wrong value is reported as
  // a duplicate. These statements do not go through SeenFieldNames, since the same statement name
  // may occur many times with different keys.
  if (keys.contains(key)) return duplicate_key_error("map key", key, span);
  auto text = expect_quoted_string(std::move(value), "map value", span);
  if (!text.ok()) return std::move(text).error();
  // The key has to be recorded before the next line moves it into the pair.
  keys.insert(key);
  pairs.emplace_back(std::move(key), std::move(text).value());
  return std::nullopt;
}

// A block statement that may occur once: recorded as a field, then it must be a plain block.
SyntaxCheck once_block(Statement& statement, SeenFieldNames& seen) {
  if (auto repeated = check_duplicate_field(seen, statement.name, statement.span)) {
    return repeated;
  }
  return expect_block(std::move(statement));
}

// Each block method takes the depth at which the statements of its body stand, and passes depth +
// 1 to the method of a nested block. A unit body is at depth 1, a target in it at 2, a comment in
// that target at 3 and its origin at 4, which is the deepest body decoded here. The source is held
// by reference and must outlive the decoder; its reading position is the one piece of state the
// methods share.
class Decoder {
 public:
  explicit Decoder(LineSource& source) : source_(source) {}

  // No field is required: an empty block yields a default MetaRecord. The key set serves the
  // extension entries alone, while the named fields are tracked in `seen`.
  SyntaxResult<MetaRecord> meta(std::uint64_t depth) {
    MetaRecord meta;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "meta", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "usage_count") return integer_field(s, seen, meta.usage_count);
          if (n == "last_used") return text_field(s, seen, meta.last_used);
          if (n == "first_used") return text_field(s, seen, meta.first_used);
          if (n == "created") return text_field(s, seen, meta.created);
          if (n == "updated") return text_field(s, seen, meta.updated);
          if (n == "max_length") return integer_field(s, seen, meta.max_length);
          if (n == "min_length") return integer_field(s, seen, meta.min_length);
          if (n == "extension") return map_entry(s, meta.extensions, keys);
          return SyntaxDiagnostic{"unknown field " + quoted_display_form(n) + " in meta", s.span,
                                  DiagnosticKind::unknown_entry};
        });
    if (failure) return std::move(*failure);
    return meta;
  }

  // Unlike the other blocks this one is an ordered list, so it tracks no seen names: "text" and
  // "code" may repeat, and the order of the lines is the order of the parts. A text, a code and
  // another text give three entries.
  SyntaxResult<SegmentParts> parts(std::uint64_t depth) {
    SegmentParts parts;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "parts", closing, [&](Statement& s) -> SyntaxCheck {
          // Name and span are copied because the whole statement is given away two lines below,
          // while both are still needed for the messages and the choice of part.
          const std::string name = s.name;
          const TextSpan span = s.span;
          auto value = expect_property(std::move(s));
          if (!value.ok()) return std::move(value).error();
          auto text = expect_quoted_string(std::move(value).value(), name, span);
          if (!text.ok()) return std::move(text).error();
          if (name == "text") {
            parts.push_back(SegmentPart::text(std::move(text).value()));
          } else if (name == "code") {
            parts.push_back(SegmentPart::reference(std::move(text).value()));
          } else {
            // The name is looked at after the value: a malformed value is reported first.
            return unknown_field_error(Statement{{}, name, span}, "parts");
          }
          return std::nullopt;
        });
    if (failure) return std::move(*failure);
    return parts;
  }

  SyntaxResult<PluralRecord> plural(std::uint64_t depth) {
    PluralRecord plural;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "plural", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "variant") return text_field(s, seen, plural.variant);
          if (n == "count") return integer_field(s, seen, plural.count);
          if (n == "category") {
            // enum_field writes a byte, so the category is read into a local and converted only
            // after the name was accepted.
            std::uint8_t category = 0;
            if (auto failed = enum_field(s, seen, category, unit::parse_plural_category,
                                         kInvalidPluralCategory)) {
              return failed;
            }
            plural.category = static_cast<NativePluralCategory>(category);
            return std::nullopt;
          }
          if (n == "extension") return map_entry(s, plural.extensions, keys);
          return unknown_field_error(s, "plural");
        });
    if (failure) return std::move(*failure);
    // The test asks whether the field was seen, not whether its text is empty, so an accepted
    // empty variant satisfies it.
    if (!seen.contains("variant")) return missing_field("plural", "variant", closing);
    return plural;
  }

  SyntaxResult<OriginRecord> origin(std::uint64_t depth) {
    OriginRecord origin;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "origin", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "system") return text_field(s, seen, origin.system);
          if (n == "project") return text_field(s, seen, origin.project);
          if (n == "creator_id") return text_field(s, seen, origin.creator_id);
          if (n == "extension") return map_entry(s, origin.extensions, keys);
          return unknown_field_error(s, "origin");
        });
    if (failure) return std::move(*failure);
    return origin;
  }

  SyntaxResult<CommentRecord> comment(std::uint64_t depth) {
    CommentRecord comment;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "comment", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "context") return text_field(s, seen, comment.context);
          if (n == "timestamp") return text_field(s, seen, comment.timestamp);
          if (n == "context_key") return text_field(s, seen, comment.context_key);
          if (n == "extension") return map_entry(s, comment.extensions, keys);
          if (n == "origin") {
            // The opening line is checked before anything is read from the body. Only then does
            // the nested call take over the source, and it returns with the origin's closing brace
            // consumed.
            if (auto failed = once_block(s, seen)) return failed;
            auto origin_record = origin(depth + 1);
            if (!origin_record.ok()) return std::move(origin_record).error();
            comment.origin = std::move(origin_record).value();
            return std::nullopt;
          }
          return unknown_field_error(s, "comment");
        });
    if (failure) return std::move(*failure);
    if (!seen.contains("context")) return missing_field("comment", "context", closing);
    return comment;
  }

  // Serves both neighbours of a unit; which one it describes is decided by the caller, which
  // stores the result. None of the fields is required.
  SyntaxResult<AdjacentContextRecord> context(std::uint64_t depth) {
    AdjacentContextRecord context;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "context", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "unit_id") return text_field(s, seen, context.unit_id);
          if (n == "source") return text_field(s, seen, context.source);
          if (n == "target") return text_field(s, seen, context.target);
          if (n == "extension") return map_entry(s, context.extensions, keys);
          return unknown_field_error(s, "context");
        });
    if (failure) return std::move(*failure);
    return context;
  }

  SyntaxResult<TagMapEntry> tag(std::uint64_t depth) {
    TagMapEntry entry;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "tag", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "id") return text_field(s, seen, entry.id);
          if (n == "type") {
            // The entry keeps its kind as a byte, so it is filled directly and needs no
            // conversion.
            return enum_field(s, seen, entry.kind, unit::parse_tag_kind, kInvalidTagKind);
          }
          if (n == "attribute") return map_entry(s, entry.attributes, keys);
          if (n == "attribute_data") return text_field(s, seen, entry.attribute_data);
          if (n == "position") return integer_field(s, seen, entry.position);
          if (n == "order") return integer_field(s, seen, entry.order);
          if (n == "pair_id") return text_field(s, seen, entry.pair_id);
          if (n == "original_name") return text_field(s, seen, entry.original_name);
          if (n == "original_text") return text_field(s, seen, entry.original_text);
          return unknown_field_error(s, "tag");
        });
    if (failure) return std::move(*failure);
    // A block that lacks both fields is reported for "id", since the first failed test returns.
    if (!seen.contains("id")) return missing_field("tag", "id", closing);
    if (!seen.contains("type")) return missing_field("tag", "type", closing);
    return entry;
  }

  // A labelled tag-map entry `name "key" {`: label distinct within `map`.
  SyntaxCheck tag_map_entry(Statement& s, std::uint64_t depth, TagMap& map, KeySet& labels,
                            std::string_view label_kind) {
    const TextSpan span = s.span;
    auto label = expect_named_block(std::move(s));
    if (!label.ok()) return std::move(label).error();
    // The label is recorded before the body is read, so a repeated label is reported at its own
    // opening line, ahead of any error inside the block. It is not compared with the "id" field
    // that the body carries.
    if (!labels.insert(label.value())) {
      return duplicate_key_error(label_kind, label.value(), span);
    }
    auto entry = tag(depth + 1);
    if (!entry.ok()) return std::move(entry).error();
    map.emplace_back(std::move(label).value(), std::move(entry).value());
    return std::nullopt;
  }

  SyntaxResult<TagsRecord> unit_tags(std::uint64_t depth) {
    TagsRecord tags;
    SeenFieldNames seen;
    // Source and target labels are kept in separate sets: source_tag "1" and target_tag "1" can
    // stand in one block, but a second source_tag "1" is a duplicate.
    KeySet source_labels;
    KeySet target_labels;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "tags", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "source_tag") {
            return tag_map_entry(s, depth, tags.source_tag_map, source_labels, "source tag key");
          }
          if (n == "target_tag") {
            return tag_map_entry(s, depth, tags.target_tag_map, target_labels, "target tag key");
          }
          if (n == "source_parts" || n == "target_parts") {
            // The two part lists have different names in `seen`, so each may occur once, in either
            // order.
            if (auto failed = once_block(s, seen)) return failed;
            auto list = parts(depth + 1);
            if (!list.ok()) return std::move(list).error();
            (n == "source_parts" ? tags.source_parts : tags.target_parts) = std::move(list).value();
            return std::nullopt;
          }
          return unknown_field_error(s, "tags");
        });
    if (failure) return std::move(*failure);
    return tags;
  }

  SyntaxResult<TargetTagsRecord> target_tags(std::uint64_t depth) {
    TargetTagsRecord tags;
    SeenFieldNames seen;
    // One set is enough here, because a target's tags block has a single tag map.
    KeySet labels;
    TextSpan closing;
    auto failure = for_each_statement(
        source_, depth, "target tags", closing, [&](Statement& s) -> SyntaxCheck {
          if (s.name == "tag") return tag_map_entry(s, depth, tags.tag_map, labels, "tag key");
          if (s.name == "parts") {
            if (auto failed = once_block(s, seen)) return failed;
            auto list = parts(depth + 1);
            if (!list.ok()) return std::move(list).error();
            tags.parts = std::move(list).value();
            return std::nullopt;
          }
          return unknown_field_error(s, "target tags");
        });
    if (failure) return std::move(*failure);
    return tags;
  }

  // The statements a unit block and a target block share: plural, meta, comment, extension.
  template <class Record>
  std::optional<SyntaxCheck> shared_entry(Statement& s, std::uint64_t depth, Record& record,
                                          SeenFieldNames& seen, KeySet& keys) {
    // The result has two layers. An empty outer optional means the name is not a shared one and
    // the caller must deal with it; an engaged one holding an empty SyntaxCheck means the
    // statement was decoded; an engaged one holding a diagnostic means it failed.
    const std::string_view n = s.name;
    if (n == "status") return status_field(s, seen, record.status);
    if (n == "extension") return map_entry(s, record.extensions, keys);
    if (n == "plural") {
      if (auto failed = once_block(s, seen)) return failed;
      auto plural_record = plural(depth + 1);
      if (!plural_record.ok()) return std::move(plural_record).error();
      record.plural = std::move(plural_record).value();
      // This must be SyntaxCheck{} and not std::nullopt: nullopt would empty the outer optional,
      // and the caller would report a plural it had just decoded as an unknown field.
      return SyntaxCheck{};
    }
    if (n == "meta") {
      if (auto failed = once_block(s, seen)) return failed;
      auto meta_record = meta(depth + 1);
      if (!meta_record.ok()) return std::move(meta_record).error();
      record.meta = std::move(meta_record).value();
      return SyntaxCheck{};
    }
    if (n == "comment") {
      // Comments use expect_block without the repetition test, so a record may have several, kept
      // in the order of the text.
      if (auto failed = expect_block(std::move(s))) return failed;
      auto comment_record = comment(depth + 1);
      if (!comment_record.ok()) return std::move(comment_record).error();
      record.comments.push_back(std::move(comment_record).value());
      return SyntaxCheck{};
    }
    return std::nullopt;  // not a shared name
  }

  // The locale comes from the label on the opening line, which the caller has already checked for
  // repetition within the unit. Nothing in the body is required, so an empty block gives a record
  // with its locale alone.
  SyntaxResult<TargetRecord> target(std::uint64_t depth, std::string locale) {
    TargetRecord target;
    target.locale = std::move(locale);
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "target", closing, [&](Statement& s) -> SyntaxCheck {
          if (s.name == "text") return text_field(s, seen, target.text);
          if (s.name == "tags") {
            if (auto failed = once_block(s, seen)) return failed;
            auto tags = target_tags(depth + 1);
            if (!tags.ok()) return std::move(tags).error();
            target.tags = std::move(tags).value();
            return std::nullopt;
          }
          // Tried after the target's own names. The unwrapped value is returned even when it holds
          // no diagnostic, since that marks success and must not fall through to the unknown-field
          // error.
          if (auto shared = shared_entry(s, depth, target, seen, keys)) return std::move(*shared);
          return unknown_field_error(s, "target");
        });
    if (failure) return std::move(*failure);
    return target;
  }

  SyntaxResult<UnitRecord> unit() {
    constexpr std::uint64_t depth = 1;
    UnitRecord unit;
    SeenFieldNames seen;
    KeySet keys;
    KeySet locales;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, depth, "unit", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "source") return text_field(s, seen, unit.source);
          if (n == "target") {
            // The name "target" has two forms. A property fills the unit's single target text and
            // is refused the second time through `seen`; a labelled block adds a record to
            // `targets` and is held to distinct locales instead. The form must be tested before
            // expect_named_block takes the statement. One unit may use both forms.
            if (is<PropertyForm>(s)) return text_field(s, seen, unit.target);
            const TextSpan span = s.span;
            auto locale = expect_named_block(std::move(s));
            if (!locale.ok()) return std::move(locale).error();
            // Recorded before the body is decoded, so the label can be moved into the target
            // record afterwards.
            if (!locales.insert(locale.value())) {
              return duplicate_key_error("target locale", locale.value(), span);
            }
            auto record = target(depth + 1, std::move(locale).value());
            if (!record.ok()) return std::move(record).error();
            unit.targets.push_back(std::move(record).value());
            return std::nullopt;
          }
          if (n == "tags") {
            if (auto failed = once_block(s, seen)) return failed;
            auto tags = unit_tags(depth + 1);
            if (!tags.ok()) return std::move(tags).error();
            unit.tags = std::move(tags).value();
            return std::nullopt;
          }
          if (n == "previous_context" || n == "next_context") {
            // The statement's own name is recorded, so one previous and one next context are
            // accepted, and a second of either is refused.
            if (auto failed = once_block(s, seen)) return failed;
            auto record = context(depth + 1);
            if (!record.ok()) return std::move(record).error();
            (n == "previous_context" ? unit.previous_context : unit.next_context) =
                std::move(record).value();
            return std::nullopt;
          }
          if (auto shared = shared_entry(s, depth, unit, seen, keys)) return std::move(*shared);
          return unknown_field_error(s, "unit");
        });
    if (failure) return std::move(*failure);
    // Checked after the loop because the fields may come in any order. An accepted empty source
    // passes, as the name was seen.
    if (!seen.contains("source")) return missing_field("unit", "source", closing);
    return unit;
  }

  // The header body is flat: it has no nested blocks, so its depth is fixed at 1. The single and
  // the list forms of target locale and target language are stored independently and are not
  // compared with each other here.
  SyntaxResult<DocumentHeader> document() {
    DocumentHeader header;
    SeenFieldNames seen;
    KeySet keys;
    TextSpan closing;
    auto failure =
        for_each_statement(source_, 1, "document", closing, [&](Statement& s) -> SyntaxCheck {
          const std::string_view n = s.name;
          if (n == "source_locale") return text_field(s, seen, header.source_locale);
          if (n == "target_locale") return text_field(s, seen, header.target_locale);
          if (n == "target_locales") return array_field(s, seen, header.target_locales);
          if (n == "format_version") return text_field(s, seen, header.format_version);
          if (n == "export_origin") return text_field(s, seen, header.export_origin);
          if (n == "export_timestamp") return text_field(s, seen, header.export_timestamp);
          if (n == "source_language") return text_field(s, seen, header.source_language);
          if (n == "target_language") return text_field(s, seen, header.target_language);
          if (n == "target_languages") return array_field(s, seen, header.target_languages);
          if (n == "extension") return map_entry(s, header.extensions, keys);
          return unknown_field_error(s, "document");
        });
    if (failure) return std::move(*failure);
    if (!seen.contains("source_locale")) return missing_field("document", "source_locale", closing);
    return header;
  }

 private:
  LineSource& source_;
};

}  // namespace

// The caller must have read the block's opening line already, as decoding starts with the first
// statement of the body. On success the source has moved past the closing brace.
SyntaxResult<DocumentHeader> decode_document_block(LineSource& source) {
  return Decoder(source).document();
}

// The opening line must likewise be consumed beforehand. Every call starts with fresh key and
// locale sets, so equal locales or extension keys in two units do not collide.
SyntaxResult<UnitRecord> decode_unit_block(LineSource& source) {
  return Decoder(source).unit();
}

}  // namespace pavix::interchange
