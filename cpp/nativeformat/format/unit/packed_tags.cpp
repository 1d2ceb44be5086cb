#include "unit/packed_tags.hpp"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

#include "unit/packed_attribute_sets.hpp"
#include "unit/packed_tags_view.hpp"

namespace pavix::unit {
namespace {

using namespace packed_flags;

// A scratch buffer kept for the next entry up to this size (a huge set does not stay).
constexpr std::size_t kKeptScratchBytes = 64 * 1024;

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

struct Appending {};

// Writes into `out` through a small buffer of its own: a code is a dozen short fields, and
// the string's own appends are calls that cost more than the bytes they write.
class Writer {
 public:
  void number(std::uint64_t value) {
    make_room(10);
    while (value >= 0x80) {
      pending_[pending_size_++] = static_cast<char>((value & 0x7f) | 0x80);
      value >>= 7;
    }
    pending_[pending_size_++] = static_cast<char>(value);
  }
  void signed_number(std::int64_t value) {
    number((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
  }
  void byte(std::uint8_t value) {
    make_room(1);
    pending_[pending_size_++] = static_cast<char>(value);
  }
  void text(std::string_view value) {
    number(value.size());
    raw(value);
  }
  // Bytes as they are, with no size before them.
  void raw(std::string_view value) {
    // An empty view may hold no pointer at all, which memcpy must not be given.
    if (value.empty()) return;
    if (value.size() > kPendingBytes / 4) {
      flush();
      out_.append(value);
      return;
    }
    make_room(value.size());
    std::memcpy(pending_ + pending_size_, value.data(), value.size());
    pending_size_ += value.size();
  }
  // Hands what the buffer holds to the string; the destructor does too.
  void flush() {
    if (pending_size_ == 0) return;
    out_.append(pending_, pending_size_);
    pending_size_ = 0;
  }
  template <class Pairs>
  void pairs(const Pairs& pairs) {
    number(std::size(pairs));
    for (const auto& [name, value] : pairs) {
      text(name);
      text(value);
    }
  }

  void entry(const std::string& key, const TagMapEntry& entry) {
    code(PackedCodeFields<StringPairs>{key, entry.id, entry.kind, entry.attributes,
                                       entry.attribute_data, entry.position, entry.order,
                                       view_of(entry.pair_id), view_of(entry.original_name),
                                       view_of(entry.original_text)});
  }

  template <class Pairs>
  void code(const PackedCodeFields<Pairs>& entry) {
    std::optional<std::size_t> set = entry.attribute_set;
    if (!set && !std::empty(entry.attributes)) set = set_index(entry.attributes);
    std::uint8_t flags = 0;
    if (entry.id == entry.key) flags |= kIdIsKey;
    if (entry.pair_id) flags |= kHasPairId;
    if (entry.original_name) flags |= kHasOriginalName;
    if (entry.original_text) flags |= kHasOriginalText;
    if (set) flags |= kSharedAttributes;
    byte(flags);
    text(entry.key);
    if (!(flags & kIdIsKey)) text(entry.id);
    byte(entry.kind);
    if (set) {
      number(*set);
    } else {
      pairs(entry.attributes);
    }
    text(entry.attribute_data);
    signed_number(entry.position);
    signed_number(entry.order);
    if (entry.pair_id) text(*entry.pair_id);
    if (entry.original_name) text(*entry.original_name);
    if (entry.original_text) text(*entry.original_text);
  }

  // The index of `attributes` in the table of sets, none when it is full and lacks them.
  template <class Pairs>
  static std::optional<std::size_t> set_index(const Pairs& attributes) {
    // The set's packed text, in storage this thread keeps: one allocation per thread, not
    // one per entry.
    thread_local Writer sized;
    const auto packed = [&]() -> const std::string& {
      sized.out_.clear();
      sized.pairs(attributes);
      sized.flush();
      return sized.out_;
    };
    std::optional<std::size_t> set;
    if constexpr (std::is_same_v<Pairs, AttributeViews>) {
      // Codes written straight into packed form repeat a few sets: those this thread met
      // last are found without packing them.
      set = packed_attribute_set_index_cached(attributes, packed);
    } else {
      set = packed_attribute_set_index(attributes, packed());
    }
    if (sized.out_.capacity() > kKeptScratchBytes) std::string().swap(sized.own_);
    return set;
  }

  // A map as (count << 1) and its entries, or 1 alone for a copy of `same`.
  void map(const TagMap& map, const TagMap* same = nullptr) {
    if (same && !map.empty() && map == *same) {
      number(1);
      return;
    }
    number(map.size() << 1);
    for (const auto& [key, value] : map) entry(key, value);
  }

  void parts(const SegmentParts& parts) {
    number(parts.size());
    for (const SegmentPart& part : parts) {
      byte(part.code ? 1 : 0);
      text(part.value);
    }
  }

  std::string take() {
    flush();
    return std::move(out_);
  }

  // Writes after what `out` holds instead of into its own string.
  Writer(std::string& out, Appending) : out_(out) {}
  Writer() : out_(own_) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

 private:
  static constexpr std::size_t kPendingBytes = 256;

  void make_room(std::size_t bytes) {
    if (pending_size_ + bytes > kPendingBytes) flush();
  }

  std::string own_;
  std::string& out_;
  char pending_[kPendingBytes];
  std::size_t pending_size_ = 0;
};

}  // namespace

void pack_tags_into(const TagsRecord& tags, std::string& packed) {
  packed.clear();
  append_tags(tags, packed);
}

void pack_target_tags_into(const TargetTagsRecord& tags, std::string& packed) {
  packed.clear();
  append_target_tags(tags, packed);
}

std::optional<std::size_t> packed_attribute_set_of(AttributeViews attributes) {
  return Writer::set_index(attributes);
}

void append_packed_code(const PackedCodeFields<AttributeViews>& code, std::string& packed) {
  Writer(packed, Appending{}).code(code);
}

void append_packed_part(bool code, std::string_view value, std::string& packed) {
  Writer out(packed, Appending{});
  out.byte(code ? 1 : 0);
  out.text(value);
}

void PackedTextCodes::clear() {
  codes = 0;
  parts = 0;
  for (std::string* bytes : {&packed_codes, &packed_parts}) {
    if (bytes->capacity() > kKeptBytes) {
      std::string().swap(*bytes);
    } else {
      bytes->clear();
    }
  }
}

void append_packed_unit_codes(const PackedTextCodes& source, const PackedTextCodes& target,
                              std::string& packed) {
  Writer out(packed, Appending{});
  out.number(source.codes << 1);
  out.raw(source.packed_codes);
  // Packed codes are equal exactly when their entries are (Writer::map's test).
  if (target.codes != 0 && target.codes == source.codes &&
      target.packed_codes == source.packed_codes) {
    out.number(1);
  } else {
    out.number(target.codes << 1);
    out.raw(target.packed_codes);
  }
  out.number(source.parts);
  out.raw(source.packed_parts);
  out.number(target.parts);
  out.raw(target.packed_parts);
}

void append_packed_target_codes(const PackedTextCodes& target, std::string& packed) {
  Writer out(packed, Appending{});
  out.number(target.codes << 1);
  out.raw(target.packed_codes);
  out.number(target.parts);
  out.raw(target.packed_parts);
}

void append_tags(const TagsRecord& tags, std::string& packed) {
  Writer out(packed, Appending{});
  out.map(tags.source_tag_map);
  out.map(tags.target_tag_map, &tags.source_tag_map);
  out.parts(tags.source_parts);
  out.parts(tags.target_parts);
}

void append_target_tags(const TargetTagsRecord& tags, std::string& packed) {
  Writer out(packed, Appending{});
  out.map(tags.tag_map);
  out.parts(tags.parts);
}

std::string pack_tags(const TagsRecord& tags) {
  std::string packed;
  pack_tags_into(tags, packed);
  return packed;
}

std::string pack_target_tags(const TargetTagsRecord& tags) {
  std::string packed;
  pack_target_tags_into(tags, packed);
  return packed;
}

namespace {

TagMap made_map(const PackedTagMap& packed) {
  TagMap out;
  out.reserve(packed.size());
  for (const PackedCode& code : packed) out.push_back(code.made());
  return out;
}

SegmentParts made_parts(const PackedParts& packed) {
  SegmentParts out;
  out.reserve(packed.size());
  for (const PackedPart& part : packed) out.push_back({part.code, std::string(part.value)});
  return out;
}

}  // namespace

TagsRecord unpack_tags(std::string_view packed) {
  const PackedTagsView view(packed);
  TagsRecord tags;
  tags.source_tag_map = made_map(view.source_tag_map);
  tags.target_tag_map = made_map(view.target_tag_map);
  tags.source_parts = made_parts(view.source_parts);
  tags.target_parts = made_parts(view.target_parts);
  return tags;
}

TargetTagsRecord unpack_target_tags(std::string_view packed) {
  const PackedTargetTagsView view(packed);
  TargetTagsRecord tags;
  tags.tag_map = made_map(view.tag_map);
  tags.parts = made_parts(view.parts);
  return tags;
}

}  // namespace pavix::unit
