#include "unit/packed_tags.hpp"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "pavix/common/error_table.hpp"

namespace pavix::unit {
namespace {

// Attribute sets by index, and the index of each set by its packed text.
class AttributeSetTable {
 public:
  // The index of `pairs`, or nullopt when the table is full and lacks them.
  std::optional<std::size_t> index_of(const StringPairs& pairs, const std::string& key) {
    const std::lock_guard lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) return found->second;
    if (sets_.size() >= kMostAttributeSets) return std::nullopt;
    sets_.push_back(pairs);
    index_.emplace(key, sets_.size() - 1);
    return sets_.size() - 1;
  }

  StringPairs at(std::size_t index) {
    const std::lock_guard lock(mutex_);
    if (index >= sets_.size()) throw_error(ErrorCode::packed_codes_without_attribute_set);
    return sets_[index];
  }

 private:
  std::mutex mutex_;
  std::deque<StringPairs> sets_;  // only ever appended to
  std::unordered_map<std::string, std::size_t> index_;
};

AttributeSetTable& attribute_sets() {
  static AttributeSetTable* const table = new AttributeSetTable;  // lives for the process
  return *table;
}

// A scratch buffer kept for the next entry up to this size (a huge set does not stay).
constexpr std::size_t kKeptScratchBytes = 64 * 1024;

// Entry flags.
constexpr std::uint8_t kIdIsKey = 1;
constexpr std::uint8_t kHasPairId = 2;
constexpr std::uint8_t kHasOriginalName = 4;
constexpr std::uint8_t kHasOriginalText = 8;
constexpr std::uint8_t kSharedAttributes = 16;

class Writer {
 public:
  void number(std::uint64_t value) {
    while (value >= 0x80) {
      out_.push_back(static_cast<char>((value & 0x7f) | 0x80));
      value >>= 7;
    }
    out_.push_back(static_cast<char>(value));
  }
  void signed_number(std::int64_t value) {
    number((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
  }
  void byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void text(std::string_view value) {
    number(value.size());
    out_.append(value);
  }
  void pairs(const StringPairs& pairs) {
    number(pairs.size());
    for (const auto& [name, value] : pairs) {
      text(name);
      text(value);
    }
  }

  void entry(const std::string& key, const TagMapEntry& entry) {
    std::optional<std::size_t> set;
    if (!entry.attributes.empty()) {
      // The set's packed text, in storage this thread keeps: one allocation per thread, not
      // one per entry.
      thread_local Writer sized;
      sized.out_.clear();
      sized.pairs(entry.attributes);
      set = attribute_sets().index_of(entry.attributes, sized.out_);
      if (sized.out_.capacity() > kKeptScratchBytes) std::string().swap(sized.own_);
    }
    std::uint8_t flags = 0;
    if (entry.id == key) flags |= kIdIsKey;
    if (entry.pair_id) flags |= kHasPairId;
    if (entry.original_name) flags |= kHasOriginalName;
    if (entry.original_text) flags |= kHasOriginalText;
    if (set) flags |= kSharedAttributes;
    byte(flags);
    text(key);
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

  std::string take() { return std::move(out_); }

  // Writes into `out` (cleared first) instead of its own string, keeping its capacity.
  explicit Writer(std::string& out) : out_(out) { out_.clear(); }
  Writer() : out_(own_) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

 private:
  std::string own_;
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  std::uint64_t number() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t next = byte();
      value |= static_cast<std::uint64_t>(next & 0x7f) << shift;
      if (!(next & 0x80)) return value;
    }
    fail();
  }
  std::int64_t signed_number() {
    const std::uint64_t value = number();
    return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
  }
  std::uint8_t byte() {
    if (at_ >= in_.size()) fail();
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::string text() {
    const std::uint64_t size = number();
    if (size > in_.size() - at_) fail();
    std::string value(in_.substr(at_, size));
    at_ += size;
    return value;
  }
  StringPairs pairs() {
    StringPairs out(count());
    for (auto& [name, value] : out) {
      name = text();
      value = text();
    }
    return out;
  }

  std::pair<std::string, TagMapEntry> entry() {
    const std::uint8_t flags = byte();
    std::pair<std::string, TagMapEntry> out;
    auto& [key, entry] = out;
    key = text();
    entry.id = (flags & kIdIsKey) ? key : text();
    entry.kind = byte();
    entry.attributes = (flags & kSharedAttributes) ? attribute_sets().at(number()) : pairs();
    entry.attribute_data = text();
    entry.position = signed_number();
    entry.order = signed_number();
    if (flags & kHasPairId) entry.pair_id = text();
    if (flags & kHasOriginalName) entry.original_name = text();
    if (flags & kHasOriginalText) entry.original_text = text();
    return out;
  }

  TagMap map(const TagMap* same = nullptr) {
    const std::uint64_t head = number();
    if (head == 1) {
      if (!same) fail();
      return *same;
    }
    if (head & 1) fail();
    TagMap out;
    const std::uint64_t size = head >> 1;
    if (size > in_.size() - at_) fail();
    out.reserve(size);
    for (std::uint64_t i = 0; i < size; ++i) out.push_back(entry());
    return out;
  }

  SegmentParts parts() {
    SegmentParts out(count());
    for (SegmentPart& part : out) {
      part.code = byte() != 0;
      part.value = text();
    }
    return out;
  }

  void finish() const {
    if (at_ != in_.size()) fail();
  }

 private:
  // A count of items that each take at least one byte.
  std::size_t count() {
    const std::uint64_t size = number();
    if (size > in_.size() - at_) fail();
    return size;
  }

  [[noreturn]] static void fail() { throw_error(ErrorCode::packed_codes_damaged); }

  std::string_view in_;
  std::size_t at_ = 0;
};

}  // namespace

void pack_tags_into(const TagsRecord& tags, std::string& packed) {
  Writer out(packed);
  out.map(tags.source_tag_map);
  out.map(tags.target_tag_map, &tags.source_tag_map);
  out.parts(tags.source_parts);
  out.parts(tags.target_parts);
}

void pack_target_tags_into(const TargetTagsRecord& tags, std::string& packed) {
  Writer out(packed);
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

TagsRecord unpack_tags(std::string_view packed) {
  Reader in(packed);
  TagsRecord tags;
  tags.source_tag_map = in.map();
  tags.target_tag_map = in.map(&tags.source_tag_map);
  tags.source_parts = in.parts();
  tags.target_parts = in.parts();
  in.finish();
  return tags;
}

TargetTagsRecord unpack_target_tags(std::string_view packed) {
  Reader in(packed);
  TargetTagsRecord tags;
  tags.tag_map = in.map();
  tags.parts = in.parts();
  in.finish();
  return tags;
}

}  // namespace pavix::unit
