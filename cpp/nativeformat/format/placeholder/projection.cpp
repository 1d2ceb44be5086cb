#include "placeholder/projection.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "placeholder/projection_errors.hpp"
#include "placeholder/projection_format.hpp"
#include "unit/packed_tags.hpp"

namespace pavix::placeholder {
namespace {

using unit::SegmentPart;
using unit::TagMapEntry;

// What a runtime placeholder's attributes are made of: texts of the same few placeholders
// repeat them in unit after unit.
struct RuntimeSet {
  PlaceholderSyntax syntax;
  PlaceholderRole role;
  PlaceholderValueType value_type;
  std::uint64_t sequence;
  std::string_view key;
  std::string_view token;
};

// The attribute sets of the runtime placeholders this thread packed last, by what they are
// made of, so that a repeated one is found in the table of sets without being written out
// and looked up there.
class RecentRuntimeSets {
 public:
  // The set's index in the table of sets; `look_up()` gives it when this thread has not met
  // the set lately.
  template <class LookUp>
  std::optional<std::size_t> index(const RuntimeSet& set, LookUp look_up) {
    Entry& entry = entries_[slot(set)];
    if (entry.filled && entry.syntax == set.syntax && entry.role == set.role &&
        entry.value_type == set.value_type && entry.sequence == set.sequence &&
        entry.key == set.key && entry.token == set.token)
      return entry.index;
    const std::optional<std::size_t> index = look_up();
    if (!index) return index;  // the table is full: the set is packed whole
    entry.filled = true;
    entry.syntax = set.syntax;
    entry.role = set.role;
    entry.value_type = set.value_type;
    entry.sequence = set.sequence;
    entry.key.assign(set.key);
    entry.token.assign(set.token);
    entry.index = *index;
    return index;
  }

 private:
  struct Entry {
    bool filled = false;
    PlaceholderSyntax syntax{};
    PlaceholderRole role{};
    PlaceholderValueType value_type{};
    std::uint64_t sequence = 0;
    std::string key;
    std::string token;
    std::size_t index = 0;
  };
  static constexpr std::size_t kEntries = 64;

  static std::size_t slot(const RuntimeSet& set) {
    std::uint64_t hash =
        static_cast<std::uint64_t>(set.syntax) * 131 + static_cast<std::uint64_t>(set.role) * 31 +
        static_cast<std::uint64_t>(set.value_type) * 7 + set.sequence * 17 + set.token.size();
    for (const char c : set.key) hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % kEntries;
  }

  std::array<Entry, kEntries> entries_{};
};

RecentRuntimeSets& recent_runtime_sets() {
  thread_local RecentRuntimeSets sets;
  return sets;
}

// A plain text's codes and parts written in packed form as its projection makes them: the
// same bytes that packing the projection's map and parts gives, without a record per code.
class PackedWriter {
 public:
  explicit PackedWriter(unit::PackedTextCodes& out) : out_(out), codes_(out) {}
  // Codes into `codes` (a text's codes that come after its own), parts into `out`.
  PackedWriter(unit::PackedTextCodes& out, unit::PackedTextCodes& codes)
      : out_(out), codes_(codes) {}

  void code(std::string_view id, std::string_view key, const PlaceholderOccurrence& occurrence,
            std::uint64_t n, std::string_view token, std::int64_t position) {
    char sequence[24];
    const auto written = std::to_chars(sequence, sequence + sizeof sequence, n);
    const std::pair<std::string_view, std::string_view> attributes[] = {
        {kAttrKind, "runtime"},
        {kAttrSyntax, syntax_name(occurrence.syntax)},
        {kAttrKey, key},
        {kAttrRole, role_name(occurrence.role)},
        {kAttrValueType, value_type_name(occurrence.value_type)},
        {kAttrSequence, std::string_view(sequence, written.ptr - sequence)},
        {kAttrToken, token}};
    const RuntimeSet set{occurrence.syntax, occurrence.role, occurrence.value_type, n, key, token};
    const std::optional<std::size_t> set_index = recent_runtime_sets().index(
        set, [&] { return unit::packed_attribute_set_of(unit::AttributeViews(attributes)); });
    unit::append_packed_code({id,
                              id,
                              unit::kPlaceholderStandalone,
                              unit::AttributeViews(attributes),
                              {},
                              position,
                              static_cast<std::int64_t>(n - 1),
                              std::nullopt,
                              std::nullopt,
                              std::string_view(occurrence.original_text),
                              set_index},
                             codes_.packed_codes);
    ++codes_.codes;
  }
  // Empty text adds no part; a plain text's segment never puts two text parts side by side.
  void text_part(std::string_view text) {
    if (text.empty()) return;
    unit::append_packed_part(false, text, out_.packed_parts);
    ++out_.parts;
  }
  void code_part(std::string_view id) {
    unit::append_packed_part(true, id, out_.packed_parts);
    ++out_.parts;
  }

 private:
  unit::PackedTextCodes& out_;
  unit::PackedTextCodes& codes_;
};

// The running state of one projection.
class Projector {
 public:
  // `text` is the resolved text, which must outlive the projector; takes over `tag_map`, its
  // codes, which the caller no longer needs.
  Projector(const ProjectionSettings& settings, std::string_view text, unit::TagMap&& tag_map,
            std::span<const std::string_view> unprojected_texts, const SourceNumbering* numbering)
      : Projector(settings, text, std::move(tag_map),
                  numbering ? numbering->prefix() : choose_token_prefix(text, unprojected_texts),
                  numbering) {}

  // The same with its token prefix chosen already (a target's is its source's).
  Projector(const ProjectionSettings& settings, std::string_view text, unit::TagMap&& tag_map,
            std::string prefix, const SourceNumbering* numbering)
      : settings_(settings), prefix_(std::move(prefix)), resolved_text_(text) {
    if (numbering) numbering_ = &own_numbering_.emplace(*numbering);
    out_.token_prefix = prefix_;
    out_.text.reserve(text.size() + 12 * (tag_map.size() + 1));
    // A text without codes of its own mostly has none found either: its parts grow if any is.
    if (!tag_map.empty()) out_.parts.reserve(2 * tag_map.size() + 1);
    out_.tag_map = std::move(tag_map);
    for (size_t i = 0; i < out_.tag_map.size(); ++i) {
      taken_.insert(out_.tag_map[i].first);
      entry_index_.emplace(out_.tag_map[i].first, i);
    }
  }

  // A plain text's projection writing packed codes (write_packed) whose text goes into
  // `storage`, which the caller keeps from text to text and takes back with give_back (it is
  // emptied first), and whose placeholders a target's `numbering` numbers (null for a
  // source): once the storage has grown, projecting allocates nothing.
  Projector(const ProjectionSettings& settings, std::string_view text, std::string_view prefix,
            std::string& storage, SourceNumbering::Target* numbering)
      : settings_(settings), numbering_(numbering), prefix_(prefix), resolved_text_(text) {
    out_.token_prefix = prefix_;
    out_.text.swap(storage);
    out_.text.clear();
  }
  void give_back(std::string& storage) { storage.swap(out_.text); }

  // A projection writing packed codes (write_packed) over the codes viewed in `codes`, which
  // stay where they are: an inline code's token is kept apart (inline_number) instead of
  // being added to its entry.
  Projector(const ProjectionSettings& settings, std::string_view text,
            std::span<const CodeAsRead> codes)
      : settings_(settings), prefix_(choose_token_prefix(text, {})), resolved_text_(text) {
    out_.text.reserve(text.size() + 12 * (codes.size() + 1));
    inline_numbers_.assign(codes.size(), 0);
    viewed_keys_.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) viewed_keys_.emplace_back(codes[i].key, i);
    std::ranges::sort(viewed_keys_);
  }

  // With `found`, the segment's placeholders are those (as detection gives them with
  // DateDirectives::each_a_placeholder), taken over instead of looked for again.
  void project_segment(std::string_view segment,
                       std::vector<PlaceholderOccurrence>* found = nullptr) {
    if (!settings_.runtime_placeholders) {
      out_.text += segment;
      if (packed_) {
        packed_->text_part(segment);
      } else {
        append_text_part(out_.parts, segment);
      }
      position_base_ += segment.size();
      return;
    }
    // A date format is protected whole, each directive a placeholder of its own. The list
    // keeps its storage from text to text on this thread.
    thread_local std::vector<PlaceholderOccurrence> detected;
    if (!found)
      detect_placeholders_into(segment, settings_.options, detected,
                               DateDirectives::each_a_placeholder);
    std::vector<PlaceholderOccurrence>& occurrences = found ? *found : detected;
    if (!packed_) out_.tag_map.reserve(out_.tag_map.size() + occurrences.size());
    size_t previous_end = 0;
    for (auto& occurrence : occurrences) {
      std::uint64_t n = next_sequence();
      std::string key =
          occurrence.key_start_byte ? std::move(occurrence.key) : automatic_key(occurrence);
      if (numbering_) n = numbering_->runtime(occurrence.syntax, key, occurrence.original_text);
      std::string_view literal = segment.substr(previous_end, occurrence.start_byte - previous_end);
      out_.text += literal;
      std::string id = allocate_id(n);
      std::string token = make_token(prefix_, n);
      out_.text += token;
      const auto position = static_cast<std::int64_t>(position_base_ + occurrence.start_byte);
      if (source_numbering_)
        source_numbering_->add_runtime(n, occurrence.syntax, key, occurrence.original_text);
      if (packed_) {
        packed_->code(id, key, occurrence, n, token, position);
        packed_->text_part(literal);
        packed_->code_part(id);
        previous_end = occurrence.end_byte;
        continue;
      }
      append_text_part(out_.parts, literal);
      out_.parts.push_back(SegmentPart::reference(id));
      TagMapEntry entry;
      entry.id = id;
      entry.kind = unit::kPlaceholderStandalone;
      // Emplaced one by one: a braced list would copy every pair a second time.
      auto& attributes = entry.attributes;
      attributes.reserve(7);
      attributes.emplace_back(kAttrKind, "runtime");
      attributes.emplace_back(kAttrSyntax, syntax_name(occurrence.syntax));
      attributes.emplace_back(kAttrKey, std::move(key));
      attributes.emplace_back(kAttrRole, role_name(occurrence.role));
      attributes.emplace_back(kAttrValueType, value_type_name(occurrence.value_type));
      attributes.emplace_back(kAttrSequence, std::to_string(n));
      attributes.emplace_back(kAttrToken, token);
      entry.position = position;
      entry.order = static_cast<std::int64_t>(n - 1);
      entry.original_text = std::move(occurrence.original_text);
      out_.tag_map.emplace_back(std::move(id), std::move(entry));
      previous_end = occurrence.end_byte;
    }
    std::string_view rest = segment.substr(previous_end);
    out_.text += rest;
    if (packed_) {
      packed_->text_part(rest);
    } else {
      append_text_part(out_.parts, rest);
    }
    position_base_ += segment.size();
  }

  // Writes the codes and parts of the segments projected from now on straight into `codes`
  // instead of into the projection's map and parts (a plain text's projection only).
  void write_packed(PackedWriter& codes) { packed_ = &codes; }
  // Gives each runtime placeholder projected from now on to `numbering` as well (a source's
  // projection only).
  void number_into(SourceNumbering& numbering) { source_numbering_ = &numbering; }
  const std::string& prefix() const { return prefix_; }

  // A code part of a projection writing packed codes over viewed codes.
  void project_viewed_code(std::string_view key) {
    if (!settings_.inline_placeholders) {
      packed_->code_part(key);
      return;
    }
    const std::uint64_t n = next_sequence();
    const auto found = std::ranges::lower_bound(viewed_keys_, key, {}, &ViewedKey::first);
    if (found == viewed_keys_.end() || found->first != key) fail_missing_tag_map_entry(key);
    inline_numbers_[found->second] = n;
    out_.text += make_token(prefix_, n);
    packed_->code_part(key);
  }

  void project_code(const SegmentPart& part) {
    if (!settings_.inline_placeholders) {
      out_.parts.push_back(part);
      return;
    }
    std::uint64_t n = next_sequence();
    auto found = entry_index_.find(part.value);
    if (found == entry_index_.end()) fail_missing_tag_map_entry(part.value);
    auto& entry = out_.tag_map[found->second].second;
    if (numbering_) n = numbering_->inline_code(entry);
    std::string token = make_token(prefix_, n);
    auto& attributes = entry.attributes;
    attributes.emplace_back(std::string(kAttrKind), "inline");
    attributes.emplace_back(std::string(kAttrSequence), std::to_string(n));
    attributes.emplace_back(std::string(kAttrToken), token);
    out_.text += token;
    out_.parts.push_back(part);
  }

  Projection finish() { return std::move(out_); }
  // The token number an inline code of the viewed map was given, 0 for none.
  std::uint64_t inline_number(std::size_t entry) const { return inline_numbers_[entry]; }
  std::string& text() { return out_.text; }

 private:
  static std::string lower_hex(std::uint64_t value) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
    return hex;
  }

  // Counts the text's placeholders; in a source the count is also the token's number.
  std::uint64_t next_sequence() {
    if (sequence_ == settings_.options.max_occurrences) {
      throw occurrence_limit_exceeded(settings_.options.max_occurrences);
    }
    return ++sequence_;
  }

  // Keyless placeholders are counted per family across all text parts of the text.
  std::string automatic_key(const PlaceholderOccurrence& occurrence) {
    auto& count = keyless_counts_[static_cast<size_t>(syntax_family(occurrence.syntax))];
    return numbered("@", count++);
  }

  // `head` followed by `n` in decimal, made in one piece.
  static std::string numbered(std::string_view head, std::uint64_t n) {
    char text[32];
    std::memcpy(text, head.data(), head.size());
    const auto written = std::to_chars(text + head.size(), text + sizeof text, n);
    return std::string(text, static_cast<std::size_t>(written.ptr - text));
  }

  std::string allocate_id(std::uint64_t n) {
    std::string id = numbered("pavix-ph-", n);
    // Ids made here differ by their number: only keys of the codes the text came with can
    // take one.
    if (taken_.empty() && viewed_keys_.empty()) return id;
    if (take(id)) return id;
    // The text's hash names ids only when the plain ones are taken, which is rare.
    if (hash_hex_.empty()) hash_hex_ = lower_hex(fnv1a64(resolved_text_));
    std::string hashed = "pavix-" + hash_hex_ + "-ph-" + std::to_string(n);
    if (take(hashed)) return hashed;
    const size_t limit = taken_.size() + viewed_keys_.size() + 2;
    for (size_t j = 2; j <= limit; ++j) {
      std::string numbered = hashed + "-" + std::to_string(j);
      if (take(numbered)) return numbered;
    }
    fail_namespace_exhausted();
  }

  // Whether `id` was free, now taken. Over viewed codes only their keys are looked at: the
  // ids made here never meet one another (they differ by number or by suffix).
  bool take(const std::string& id) {
    if (viewed_keys_.empty()) return taken_.insert(id).second;
    const auto found =
        std::ranges::lower_bound(viewed_keys_, std::string_view(id), {}, &ViewedKey::first);
    return found == viewed_keys_.end() || found->first != id;
  }

  const ProjectionSettings& settings_;
  PackedWriter* packed_ = nullptr;
  SourceNumbering* source_numbering_ = nullptr;
  SourceNumbering::Target* numbering_ = nullptr;  // set for a target
  std::optional<SourceNumbering::Target> own_numbering_;
  std::string prefix_;
  std::string_view resolved_text_;  // the caller's, alive for the whole projection
  std::string hash_hex_;
  Projection out_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, size_t> entry_index_;
  // The keys of viewed codes, sorted, beside their place: a text has few codes, and sorting
  // them costs less than the two hash tables above.
  using ViewedKey = std::pair<std::string_view, size_t>;
  std::vector<ViewedKey> viewed_keys_;
  std::array<std::uint64_t, kFamilyCount> keyless_counts_{};
  std::vector<std::uint64_t> inline_numbers_;  // per entry of a viewed map
  std::uint64_t sequence_ = 0;
  std::uint64_t position_base_ = 0;
};

}  // namespace

Projection project_tagged_text(const TaggedText& input, const ProjectionSettings& settings,
                               std::span<const std::string_view> unprojected_texts,
                               const SourceNumbering* numbering) {
  if (input.parts.empty() && input.tag_map.empty())
    return project_plain_text(input.text, settings, unprojected_texts, numbering);
  std::optional<TaggedText> unprojected;
  try {
    unprojected = unproject_tagged_text(input, numbering ? TokenOrder::any : TokenOrder::text);
  } catch (const PlaceholderError&) {
    // Without projection attributes only consistency checks can fail; such a text is
    // handed back as it came, so that foreign inline codes are never lost.
    if (has_placeholder_metadata(input.tag_map)) throw;
    return Projection{
        input.text, input.tag_map, input.parts,
        numbering ? numbering->prefix() : choose_token_prefix(input.text, unprojected_texts)};
  }
  TaggedText& resolved = *unprojected;
  if (resolved.text.size() > settings.options.max_input_bytes) {
    throw input_too_large(resolved.text.size(), settings.options.max_input_bytes);
  }
  Projector projector(settings, resolved.text, std::move(resolved.tag_map), unprojected_texts,
                      numbering);
  if (resolved.parts.empty()) {
    projector.project_segment(resolved.text);
  } else {
    for (const auto& part : resolved.parts) {
      if (part.code) {
        projector.project_code(part);
      } else {
        projector.project_segment(part.value);
      }
    }
  }
  return projector.finish();
}

Projection project_plain_text(std::string_view text, const ProjectionSettings& settings,
                              std::span<const std::string_view> unprojected_texts,
                              const SourceNumbering* numbering) {
  // Without codes there is nothing to undo: the text is its own resolved form.
  if (text.size() > settings.options.max_input_bytes) {
    throw input_too_large(text.size(), settings.options.max_input_bytes);
  }
  Projector projector(settings, text, {}, unprojected_texts, numbering);
  projector.project_segment(text);
  return projector.finish();
}

namespace {

// Writes the projection of a plain text into `packed` through `projector`, its placeholders
// `found` (at least one), and the projected text into `text`: into the storage its reader
// gave it, which has room for the tokens mostly, so that it is not made anew. See
// project_scanned_text_packed.
bool write_plain_text_packed(Projector& projector, std::string& text, unit::PackedTextCodes& packed,
                             SourceNumbering* numbering_made,
                             std::vector<PlaceholderOccurrence>& found) {
  PackedWriter codes(packed);
  projector.write_packed(codes);
  if (numbering_made) {
    numbering_made->reset(projector.prefix());
    projector.number_into(*numbering_made);
  }
  projector.project_segment(text, &found);
  text.assign(projector.text());
  return true;
}

}  // namespace

bool project_scanned_text_packed(std::string& text, ScannedText& scanned,
                                 const ProjectionSettings& settings, std::string_view prefix,
                                 unit::PackedTextCodes& packed, const SourceNumbering* numbering,
                                 SourceNumbering* numbering_made) {
  packed.clear();
  if (scanned.found.empty()) {
    // Nothing to project: a source leaves its targets the numbering of no placeholder.
    if (numbering_made) numbering_made->reset(prefix);
    return false;
  }
  // Kept by the thread from text to text, with their storage: the projected text as it is
  // made, and the numbering of a target's placeholders.
  thread_local std::string storage;
  thread_local std::optional<SourceNumbering::Target> target;
  SourceNumbering::Target* numbered = nullptr;
  if (numbering) {
    if (target) {
      target->reset(*numbering);
    } else {
      target.emplace(*numbering);
    }
    numbered = &*target;
  }
  Projector projector(settings, text, prefix, storage, numbered);
  const bool changed =
      write_plain_text_packed(projector, text, packed, numbering_made, scanned.found);
  projector.give_back(storage);
  return changed;
}

namespace {

// Views of a tag map and its parts, in the calling thread's scratch.
struct ViewedMap {
  std::vector<CodeAsRead> codes;
  std::vector<PartAsRead> parts;
};

const ViewedMap& view_map(const unit::SegmentParts& parts, const unit::TagMap& tag_map) {
  thread_local ViewedMap viewed;
  viewed.codes.clear();
  viewed.parts.clear();
  const auto view = [](const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
  };
  for (const auto& [key, entry] : tag_map) {
    viewed.codes.push_back({key, entry.id, entry.kind, entry.attributes, entry.attribute_data,
                            entry.position, entry.order, view(entry.pair_id),
                            view(entry.original_name), view(entry.original_text)});
  }
  for (const auto& part : parts) viewed.parts.push_back({part.code, part.value});
  return viewed;
}

}  // namespace

bool codes_as_read(std::string_view text, std::span<const PartAsRead> parts,
                   std::span<const CodeAsRead> codes) {
  if (parts.empty()) return false;
  std::vector<std::pair<std::string_view, std::size_t>> keys;
  keys.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    for (const auto& [name, value] : codes[i].attributes)
      if (is_placeholder_attribute_key(name)) return false;
    keys.emplace_back(codes[i].key, i);
  }
  std::ranges::sort(keys);
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i].first == keys[i - 1].first) return false;
  std::vector<bool> referenced(codes.size(), false);
  std::size_t at = 0;  // how much of `text` the text parts spell so far
  bool previous_is_text = false;
  for (const auto& part : parts) {
    if (!part.code) {
      // Projection drops empty text parts and joins neighbouring ones.
      if (part.value.empty() || previous_is_text) return false;
      if (text.substr(at, part.value.size()) != part.value) return false;
      at += part.value.size();
      previous_is_text = true;
      continue;
    }
    previous_is_text = false;
    const auto found = std::ranges::lower_bound(keys, part.value, {},
                                                &std::pair<std::string_view, std::size_t>::first);
    if (found == keys.end() || found->first != part.value) return false;
    if (referenced[found->second]) return false;
    referenced[found->second] = true;
  }
  return at == text.size() && std::ranges::all_of(referenced, [](bool used) { return used; });
}

bool codes_as_read(std::string_view text, const unit::SegmentParts& parts,
                   const unit::TagMap& tag_map) {
  const ViewedMap& viewed = view_map(parts, tag_map);
  return codes_as_read(text, viewed.parts, viewed.codes);
}

bool project_coded_text_packed(std::string& text, std::span<const PartAsRead> parts,
                               std::span<const CodeAsRead> codes,
                               const ProjectionSettings& settings, unit::PackedTextCodes& packed) {
  packed.clear();
  if (text.size() > settings.options.max_input_bytes) {
    throw input_too_large(text.size(), settings.options.max_input_bytes);
  }
  // The placeholders found in the text, whose entries follow the text's own codes.
  thread_local unit::PackedTextCodes found;
  found.clear();
  PackedWriter writer(packed, found);
  Projector projector(settings, text, codes);
  projector.write_packed(writer);
  for (const auto& part : parts) {
    if (part.code) {
      projector.project_viewed_code(part.value);
    } else {
      projector.project_segment(part.value);
    }
  }
  bool changed = found.codes > 0;
  thread_local std::vector<std::pair<std::string_view, std::string_view>> attributes;
  std::string token;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const CodeAsRead& code = codes[i];
    attributes.assign(code.attributes.begin(), code.attributes.end());
    char sequence[24];
    if (const std::uint64_t n = projector.inline_number(i)) {
      changed = true;
      token = make_token(projector.prefix(), n);
      const auto written = std::to_chars(sequence, sequence + sizeof sequence, n);
      attributes.emplace_back(kAttrKind, "inline");
      attributes.emplace_back(kAttrSequence, std::string_view(sequence, written.ptr - sequence));
      attributes.emplace_back(kAttrToken, token);
    }
    unit::append_packed_code(
        {code.key, code.id, code.kind, unit::AttributeViews(attributes), code.attribute_data,
         code.position, code.order, code.pair_id, code.original_name, code.original_text},
        packed.packed_codes);
  }
  packed.codes = codes.size() + found.codes;
  packed.packed_codes += found.packed_codes;
  if (changed) text = std::move(projector.text());
  return changed;
}

bool project_coded_text_packed(std::string& text, const unit::SegmentParts& parts,
                               const unit::TagMap& tag_map, const ProjectionSettings& settings,
                               unit::PackedTextCodes& packed) {
  const ViewedMap& viewed = view_map(parts, tag_map);
  return project_coded_text_packed(text, viewed.parts, viewed.codes, settings, packed);
}

Projection project_text_placeholders(std::string_view text, const PlaceholderOptions& options) {
  ProjectionSettings settings{options, true, false, false};
  return project_plain_text(text, settings);
}

}  // namespace pavix::placeholder
