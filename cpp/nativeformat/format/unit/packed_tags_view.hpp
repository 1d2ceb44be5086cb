// Packed inline codes (see packed_tags.hpp) read where they lie: the view checks the packed
// bytes once, then hands out each code and part as views of those bytes, allocating nothing.
// Writers that only need a unit's texts read them this way instead of unpacking the codes
// into a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "unit/unit_record.hpp"

namespace pavix::unit {

// The flags that open each packed code, as pack_tags writes them.
namespace packed_flags {
inline constexpr std::uint8_t kIdIsKey = 1;
inline constexpr std::uint8_t kHasPairId = 2;
inline constexpr std::uint8_t kHasOriginalName = 4;
inline constexpr std::uint8_t kHasOriginalText = 8;
inline constexpr std::uint8_t kSharedAttributes = 16;
}  // namespace packed_flags

// Reads the packed form: numbers, texts and counts. A read past the end, a count the bytes
// cannot hold or a malformed number throws std::runtime_error.
class PackedCursor {
 public:
  PackedCursor() = default;
  explicit PackedCursor(std::string_view in) : in_(in) {}

  std::uint64_t number();
  std::int64_t signed_number();
  std::uint8_t byte();
  std::string_view text();
  // The next `size` bytes as they are.
  std::string_view bytes(std::uint64_t size);
  // A count of items that each take at least one byte.
  std::size_t count();
  bool at_end() const { return at_ == in_.size(); }
  std::size_t offset() const { return at_; }
  std::string_view rest() const { return in_.substr(at_); }

  [[noreturn]] static void fail();

 private:
  std::string_view in_;
  std::size_t at_ = 0;
};

// One inline code (TieData) as packed; texts view the packed bytes (or the attribute table).
struct PackedCode {
  std::string_view key;
  std::string_view id;
  TagKind kind = kPlaceholderStandalone;
  std::string_view attribute_data;
  std::int64_t position = 0;
  std::int64_t order = 0;
  std::optional<std::string_view> pair_id;
  std::optional<std::string_view> original_name;
  std::optional<std::string_view> original_text;

  // Calls `visit(name, value)` for each attribute, in order.
  template <class Visit>
  void for_each_attribute(Visit visit) const {
    if (shared_attributes) {
      for (const auto& [name, value] : *shared_attributes)
        visit(std::string_view(name), std::string_view(value));
      return;
    }
    PackedCursor in(packed_attributes);
    for (std::size_t left = in.count(); left > 0; --left) {
      const std::string_view name = in.text();
      visit(name, in.text());
    }
  }

  // The code as a record of its own.
  std::pair<std::string, TagMapEntry> made() const;

  // One of the two: a set of the process-wide table, or the packed pairs themselves.
  const StringPairs* shared_attributes = nullptr;
  std::string_view packed_attributes;
};

// A segment part as packed: a text part (`code` false) or a code part naming a key.
struct PackedPart {
  bool code = false;
  std::string_view value;
};

// A sequence of `count` items packed in `bytes`, read one after the other.
template <class Item, void (*Read)(PackedCursor&, Item&)>
class PackedSequence {
 public:
  class iterator {
   public:
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(std::string_view bytes, std::size_t left) : in_(bytes), left_(left) { advance(); }
    const Item& operator*() const { return item_; }
    const Item* operator->() const { return &item_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    bool operator==(const iterator& other) const { return done_ == other.done_; }

   private:
    void advance() {
      if (left_ == 0) {
        done_ = true;
        return;
      }
      --left_;
      Read(in_, item_);
    }
    PackedCursor in_;
    std::size_t left_ = 0;
    bool done_ = false;
    Item item_;
  };

  PackedSequence() = default;
  PackedSequence(std::string_view bytes, std::size_t count) : bytes_(bytes), count_(count) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  iterator begin() const { return {bytes_, count_}; }
  iterator end() const {
    iterator done;
    ++done;
    return done;
  }

 private:
  std::string_view bytes_;
  std::size_t count_ = 0;
};

void read_packed_code(PackedCursor& in, PackedCode& code);
void read_packed_part(PackedCursor& in, PackedPart& part);

using PackedTagMap = PackedSequence<PackedCode, read_packed_code>;
using PackedParts = PackedSequence<PackedPart, read_packed_part>;

// The codes of a unit (made by pack_tags). The packed bytes must outlive the view.
struct PackedTagsView {
  // Throws std::runtime_error for bytes pack_tags did not make, as unpack_tags does.
  explicit PackedTagsView(std::string_view packed);

  PackedTagMap source_tag_map;
  PackedTagMap target_tag_map;  // the source's bytes again when the two maps are equal
  PackedParts source_parts;
  PackedParts target_parts;
};

// The codes of one target (made by pack_target_tags).
struct PackedTargetTagsView {
  explicit PackedTargetTagsView(std::string_view packed);

  PackedTagMap tag_map;
  PackedParts parts;
};

}  // namespace pavix::unit
