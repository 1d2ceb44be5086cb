#include "placeholder/target_resolution.hpp"

#include <algorithm>
#include <unordered_set>

#include "placeholder/argument_order.hpp"
#include "placeholder/limits.hpp"
#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/written_form.hpp"

namespace pavix::placeholder {
namespace {

// At most `count` UTF-8 characters from the start of `text`.
std::string_view leading_characters(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

// Makes the insertions (offsets into out.text, in order) in the text and in its text parts.
void number_arguments(TaggedText& out,
                      const std::vector<std::pair<std::size_t, std::string>>& insertions) {
  if (insertions.empty()) return;
  std::string text;
  text.reserve(out.text.size() + 4 * insertions.size());
  size_t from = 0;  // in out.text
  auto next = insertions.begin();
  for (auto& part : out.parts) {
    if (part.code) continue;
    const size_t end = from + part.value.size();
    std::string value;
    size_t copied = from;
    for (; next != insertions.end() && next->first <= end; ++next) {
      value.append(out.text, copied, next->first - copied);
      value += next->second;
      copied = next->first;
    }
    value.append(out.text, copied, end - copied);
    text += value;
    part.value = std::move(value);
    from = end;
  }
  out.text = std::move(text);
}

// Whether the target's own placeholder `own` is the source's `source` written another way
// only by its argument number or its flags, so that it may stand in its place.
bool writes_the_same(const unit::TagMapEntry& own, const unit::TagMapEntry& source) {
  if (!own.original_text || !source.original_text) return false;
  const std::string_view role = entry_attribute(own, kAttrRole);
  if (role != entry_attribute(source, kAttrRole)) return false;
  try {
    const PlaceholderSyntax own_syntax = normalize_syntax_name(entry_attribute(own, kAttrSyntax));
    const PlaceholderSyntax source_syntax =
        normalize_syntax_name(entry_attribute(source, kAttrSyntax));
    if (syntax_family(own_syntax) != syntax_family(source_syntax)) return false;
    const PlaceholderRole plain_role = role == role_name(PlaceholderRole::selector)
                                           ? PlaceholderRole::selector
                                           : PlaceholderRole::value;
    return plain_form(own_syntax, plain_role, entry_attribute(own, kAttrKey), *own.original_text) ==
           plain_form(source_syntax, plain_role, entry_attribute(source, kAttrKey),
                      *source.original_text);
  } catch (const PlaceholderError&) {
    return false;
  }
}

bool opens(const unit::TagMapEntry& entry) {
  return unit::tag_kind_name(entry.kind).ends_with(".open");
}

bool closes(const unit::TagMapEntry& entry) {
  return unit::tag_kind_name(entry.kind).ends_with(".close");
}

}  // namespace

TargetContext::TargetContext(unit::TagMap source_tag_map, unit::TagMap own_tag_map,
                             std::string_view source_text)
    : source_(std::move(source_tag_map)),
      own_(std::move(own_tag_map)),
      date_format_(is_date_format(source_text)) {
  // The source's prefix is the one its targets share; a map with another (a target projected
  // on its own before) cannot be told apart from literal text and is left out.
  for (const unit::TagMap* map : {&source_, &own_}) {
    for (const auto& [key, entry] : *map) {
      auto metadata = read_placeholder_metadata(entry);
      if (!metadata) continue;
      ProjectedToken token = parse_projected_token(metadata->token);
      if (token.number != metadata->sequence) {
        fail_projected_sequence_mismatch(metadata->sequence, token.number);
      }
      prefix_ = token.prefix;
      needle_ = "{" + token.prefix + "_P";
      return;
    }
  }
}

void TargetContext::index_map(const unit::TagMap& map, bool own) {
  // Pair ids that have an open and a close code in this map: only those are nested. A code
  // whose partner the map lacks is isolated (an XLIFF 2 "<ec isolated>", a segment's edge).
  std::unordered_map<std::string_view, int> ends;
  for (const auto& [key, entry] : map) {
    if (!entry.pair_id) continue;
    if (opens(entry)) ends[*entry.pair_id] |= 1;
    if (closes(entry)) ends[*entry.pair_id] |= 2;
  }
  for (const auto& [key, entry] : map) {
    auto metadata = read_placeholder_metadata(entry);
    if (!metadata) continue;
    ProjectedToken token = parse_projected_token(metadata->token);
    if (token.number != metadata->sequence) {
      fail_projected_sequence_mismatch(metadata->sequence, token.number);
    }
    if (token.prefix != prefix_) {
      if (own) continue;
      fail_invalid_projected_token(metadata->token);
    }
    auto [found, added] = by_token_.emplace(metadata->token, index_.size());
    if (added) {
      index_.push_back(IndexEntry{std::move(metadata->token),
                                  metadata->kind == ProjectedKind::Inline, Code{}, Code{}});
    }
    IndexEntry& indexed = index_[found->second];
    Code& code = own ? indexed.own : indexed.source;
    // Each map holds a token once.
    if (code.entry) fail_invalid_projected_token(indexed.token);
    code.key = &key;
    code.entry = &entry;
    auto partnered = entry.pair_id ? ends.find(*entry.pair_id) : ends.end();
    code.paired_in_map = partnered != ends.end() && partnered->second == 3;
  }
}

void TargetContext::build_index() {
  indexed_ = true;
  index_map(own_, true);
  index_map(source_, false);
  count_keyless_arguments(source_, keyless_arguments_);
  count_keyless_arguments(own_, keyless_arguments_);
  for (IndexEntry& indexed : index_) {
    // An inline code is the source's when the source has it; a runtime placeholder the
    // target's own only where it is the source's written another way.
    indexed.own_written =
        indexed.own.entry &&
        (!indexed.source.entry ||
         (!indexed.inline_code && writes_the_same(*indexed.own.entry, *indexed.source.entry)));
  }
}

const TargetContext::IndexEntry* TargetContext::first_unseen(const std::vector<bool>& seen,
                                                             bool own) const {
  for (size_t i = 0; i < index_.size(); ++i) {
    if ((own ? index_[i].own.entry : index_[i].source.entry) && !seen[i]) return &index_[i];
  }
  return nullptr;
}

void TargetContext::check_code_order(const std::vector<std::size_t>& placed) const {
  // The source's own codes in the source's order are the source's structure, whatever it is.
  const bool as_in_source =
      std::ranges::all_of(
          placed, [&](std::size_t i) { return &index_[i].written() == &index_[i].source; }) &&
      std::ranges::is_sorted(
          placed, {}, [&](std::size_t i) { return parse_projected_token(index_[i].token).number; });
  if (as_in_source) return;
  std::vector<std::size_t> open;
  for (std::size_t i : placed) {
    const Code& code = index_[i].written();
    if (!code.paired_in_map) continue;
    if (opens(*code.entry)) {
      open.push_back(i);
    } else if (closes(*code.entry)) {
      if (open.empty()) fail_inline_token_order(index_[i].token);
      const unit::TagMapEntry& opener = *index_[open.back()].written().entry;
      open.pop_back();
      if (!opener.pair_id || *opener.pair_id != *code.entry->pair_id) {
        fail_inline_token_order(index_[i].token);
      }
    }
  }
  if (!open.empty()) fail_inline_token_order(index_[open.back()].token);
}

std::optional<TaggedText> TargetContext::resolve(std::string_view target) {
  if (!needle_ || target.find(*needle_) == std::string_view::npos) return std::nullopt;
  if (!indexed_) build_index();

  TaggedText out;
  out.text.reserve(target.size());
  std::vector<bool> seen(index_.size(), false);
  std::vector<std::size_t> codes;                // inline codes placed, in order
  std::vector<std::string> keys(index_.size());  // the key each placed inline code is written under
  std::unordered_set<std::string> taken;
  std::vector<PlacedPlaceholder> placed;
  size_t position = 0;
  while (true) {
    size_t at = target.find(*needle_, position);
    if (at == std::string_view::npos) break;
    std::string_view before = target.substr(position, at - position);
    out.text += before;
    append_text_part(out.parts, before);
    size_t close = target.find('}', at);
    if (close == std::string_view::npos) {
      fail_invalid_projected_token(
          leading_characters(target.substr(at), kMaxQuotedTokenCharacters));
    }
    std::string_view token = target.substr(at, close + 1 - at);
    parse_projected_token(token);
    auto found = by_token_.find(std::string(token));
    if (found == by_token_.end()) fail_unknown_projected_token(token);
    const size_t number = found->second;
    if (seen[number]) fail_repeated_projected_token(token);
    seen[number] = true;
    const IndexEntry& indexed = index_[number];
    const Code& code = indexed.written();
    const auto& entry = *code.entry;
    if (indexed.inline_code) {
      // Codes of the two maps may share a key: a later one is written under a free one.
      std::string key = *code.key;
      for (std::size_t n = 2; !taken.insert(key).second; ++n) {
        key = *code.key + "-" + std::to_string(n);
      }
      out.parts.push_back(unit::SegmentPart::reference(key));
      keys[number] = std::move(key);
      codes.push_back(number);
    } else {
      if (entry.kind != unit::kPlaceholderStandalone) {
        fail_invalid_projection_metadata(entry.id);
      }
      if (!entry.original_text) fail_missing_original_text(entry.id);
      placed.push_back(
          PlacedPlaceholder{out.text.size(), &entry, indexed.meaning().entry, indexed.token});
      out.text += *entry.original_text;
      append_text_part(out.parts, *entry.original_text);
    }
    position = close + 1;
  }
  std::string_view rest = target.substr(position);
  out.text += rest;
  append_text_part(out.parts, rest);

  // Every placeholder of the target as it was, or every one of the source, must be placed.
  const bool has_own =
      std::ranges::any_of(index_, [](const IndexEntry& each) { return each.own.entry; });
  if (const IndexEntry* missing = first_unseen(seen, has_own)) {
    if (!has_own || first_unseen(seen, false) != nullptr) {
      // Named with what it stands for (the placeholder, or the field's instruction), which
      // tells the translator what the token was.
      const std::optional<std::string>& original = missing->meaning().entry->original_text;
      std::optional<std::string_view> stands_for;
      if (original) stands_for = leading_characters(*original, kMaxQuotedTokenCharacters);
      fail_missing_projected_token(missing->token, stands_for);
    }
  }
  check_code_order(codes);
  number_arguments(out, argument_numbers(placed, out.text, keyless_arguments_,
                                         date_format_ || is_date_format(out.text)));
  for (size_t i = 0; i < index_.size(); ++i) {
    if (!index_[i].inline_code || !seen[i]) continue;
    const Code& code = index_[i].written();
    auto& [key, entry] = out.tag_map.emplace_back(keys[i], *code.entry);
    // A code written under a key of its own keeps no id another code of the text has.
    if (key != *code.key && entry.id == *code.key) entry.id = key;
    strip_placeholder_attributes(entry);
  }
  return out;
}

}  // namespace pavix::placeholder
