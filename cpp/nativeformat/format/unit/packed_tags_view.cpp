/*
 * Decodes packed codes where they lie, after one checking pass. PackedCursor holds a position in
 * the bytes and ends in fail when a read would pass the end. read_map and read_parts walk each
 * item once but keep just a byte range and a count, which the view's iterators later decode again
 * with the same read functions. The texts point into the caller's bytes or the shared attribute
 * table, so made() copies them into a record that stands alone.
 */
#include "unit/packed_tags_view.hpp"

#include "pavix/common/error_table.hpp"
#include "unit/packed_attribute_sets.hpp"

namespace pavix::unit {

void PackedCursor::fail() {
  throw_error(ErrorCode::packed_codes_damaged);
}

std::uint64_t PackedCursor::number() {
  std::uint64_t value = 0;
  // Seven bits per byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300. Ten bytes is the
  // limit; a tenth that still has its high bit set fails.
  for (int shift = 0; shift < 64; shift += 7) {
    const std::uint8_t next = byte();
    value |= static_cast<std::uint64_t>(next & 0x7f) << shift;
    if (!(next & 0x80)) return value;
  }
  fail();
}

std::int64_t PackedCursor::signed_number() {
  const std::uint64_t value = number();
  // The lowest bit carries the sign: 4 gives 2, while 3 gives 1 with all bits flipped, which is
  // -2.
  return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
}

std::uint8_t PackedCursor::byte() {
  if (at_ >= in_.size()) fail();
  return static_cast<std::uint8_t>(in_[at_++]);
}

std::string_view PackedCursor::text() {
  return bytes(number());
}

std::string_view PackedCursor::bytes(std::uint64_t size) {
  // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + size could for a huge
  // size.
  if (size > in_.size() - at_) fail();
  const std::string_view value = in_.substr(at_, size);
  at_ += size;
  return value;
}

std::size_t PackedCursor::count() {
  const std::uint64_t size = number();
  if (size > in_.size() - at_) fail();
  return size;
}

void read_packed_code(PackedCursor& in, PackedCode& code) {
  using namespace packed_flags;
  const std::uint8_t flags = in.byte();
  code.key = in.text();
  code.id = (flags & kIdIsKey) ? code.key : in.text();
  code.kind = in.byte();
  if (flags & kSharedAttributes) {
    code.shared_attributes = &packed_attribute_set(in.number());
    code.packed_attributes = {};
  } else {
    code.shared_attributes = nullptr;
    // Marked before the count is read, because for_each_attribute expects the count at the front
    // of packed_attributes.
    const std::string_view rest = in.rest();
    const std::size_t start = in.offset();
    for (std::size_t left = in.count(); left > 0; --left) {
      in.text();
      in.text();
    }
    code.packed_attributes = rest.substr(0, in.offset() - start);
  }
  code.attribute_data = in.text();
  code.position = in.signed_number();
  code.order = in.signed_number();
  const auto optional = [&](std::uint8_t flag) -> std::optional<std::string_view> {
    if (!(flags & flag)) return std::nullopt;
    return in.text();
  };
  // These calls must keep the order the fields are packed in; an absent field takes no bytes.
  code.pair_id = optional(kHasPairId);
  code.original_name = optional(kHasOriginalName);
  code.original_text = optional(kHasOriginalText);
}

void read_packed_part(PackedCursor& in, PackedPart& part) {
  part.code = in.byte() != 0;
  part.value = in.text();
}

std::pair<std::string, TagMapEntry> PackedCode::made() const {
  std::pair<std::string, TagMapEntry> out;
  auto& [made_key, entry] = out;
  made_key = key;
  entry.id = id;
  entry.kind = kind;
  if (shared_attributes) {
    entry.attributes = *shared_attributes;
  } else {
    for_each_attribute([&](std::string_view name, std::string_view value) {
      entry.attributes.emplace_back(name, value);
    });
  }
  entry.attribute_data = attribute_data;
  entry.position = position;
  entry.order = order;
  const auto text = [](const std::optional<std::string_view>& value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
  };
  entry.pair_id = text(pair_id);
  entry.original_name = text(original_name);
  entry.original_text = text(original_text);
  return out;
}

namespace {

// A map as (count << 1) and its codes, or 1 alone for a copy of `same` (the map read before
// it); every code is read once here, so that iterating the view cannot fail.
PackedTagMap read_map(PackedCursor& in, const PackedTagMap* same = nullptr) {
  const std::uint64_t head = in.number();
  if (head == 1) {
    if (!same) PackedCursor::fail();
    return *same;
  }
  // Above 1, an odd head has no meaning; an even one such as 6 announces three codes.
  if (head & 1) PackedCursor::fail();
  const std::uint64_t size = head >> 1;
  const std::string_view rest = in.rest();
  const std::size_t start = in.offset();
  if (size > rest.size()) PackedCursor::fail();
  PackedCode code;
  for (std::uint64_t i = 0; i < size; ++i) read_packed_code(in, code);
  return {rest.substr(0, in.offset() - start), static_cast<std::size_t>(size)};
}

PackedParts read_parts(PackedCursor& in) {
  const std::string_view rest = in.rest();
  const std::size_t start = in.offset();
  const std::size_t size = in.count();
  const std::size_t items = in.offset();
  PackedPart part;
  for (std::size_t i = 0; i < size; ++i) read_packed_part(in, part);
  // Unlike packed attributes, the range starts after the count, since the sequence holds its size
  // apart.
  return {rest.substr(items - start, in.offset() - items), size};
}

}  // namespace

PackedTagsView::PackedTagsView(std::string_view packed) {
  PackedCursor in(packed);
  source_tag_map = read_map(in);
  // The source map has to be read first, as the target may be just a reference to it.
  target_tag_map = read_map(in, &source_tag_map);
  source_parts = read_parts(in);
  target_parts = read_parts(in);
  // Leftover bytes mean the string is not of this kind, even if every field could be read.
  if (!in.at_end()) PackedCursor::fail();
}

PackedTargetTagsView::PackedTargetTagsView(std::string_view packed) {
  PackedCursor in(packed);
  tag_map = read_map(in);
  parts = read_parts(in);
  if (!in.at_end()) PackedCursor::fail();
}

}  // namespace pavix::unit
