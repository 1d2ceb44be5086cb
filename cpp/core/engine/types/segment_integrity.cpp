// Plain text and integrity rules of a segment.
#include <algorithm>
#include <unordered_set>

#include "pavix/common/error_table.hpp"
#include "types/inline_content.hpp"

namespace pavix::types {

// Stores the address of each code instead of a copy, so the segment must outlive the index and
// keep its codes in place.
CodeIndex::CodeIndex(const Segment& segment) {
  by_ref_.reserve(segment.codes.size());
  for (const auto& [ref, code] : segment.codes) by_ref_.emplace(ref, &code);
}

const InlineCode* CodeIndex::find(std::string_view ref) const {
  auto it = by_ref_.find(ref);
  return it == by_ref_.end() ? nullptr : it->second;
}

// Works on a segment that has not been validated: a dangling reference, or a code without
// equivalent text, adds nothing. "Hi ", a code with equivalent text "Ann" and "!" give "Hi Ann!".
std::string plain_text(const Segment& segment) {
  const CodeIndex index(segment);
  std::string out;
  for (const Part& part : segment.parts) {
    if (!part.is_code) {
      out += part.value;
    } else if (const InlineCode* code = index.find(part.value);
               code && code->native.equivalent_text) {
      out += *code->native.equivalent_text;
    }
  }
  return out;
}

// Throws at the first broken rule, in this order: a repeated or dangling reference, codes that no
// part uses, then half pairs.
void validate(const Segment& segment) {
  const CodeIndex index(segment);
  std::unordered_set<std::string_view> seen;
  // Pair identifiers in order of first appearance, each with a bit per kind seen.
  std::vector<std::pair<std::string_view, unsigned>> pairs;
  std::unordered_map<std::string_view, size_t> pair_slot;
  for (const Part& part : segment.parts) {
    if (!part.is_code) continue;
    const std::string_view ref = part.value;
    if (seen.count(ref)) throw_error(ErrorCode::inline_code_referenced_twice, ref);
    const InlineCode* code = index.find(ref);
    if (!code) throw_error(ErrorCode::inline_code_reference_dangling, ref);
    seen.insert(ref);
    if (code->pair_id) {
      // The slot is the row about to be appended, so a later code with the same pair id finds that
      // row again. Keeping rows in a vector makes the pair reported first independent of hash
      // order.
      auto [it, added] = pair_slot.emplace(*code->pair_id, pairs.size());
      if (added) pairs.emplace_back(*code->pair_id, 0u);
      pairs[it->second].second |= 1u << static_cast<unsigned>(code->kind);
    }
  }
  std::vector<std::string_view> unreferenced;
  for (const auto& [ref, code] : segment.codes)
    if (!seen.count(ref)) unreferenced.push_back(ref);
  // Sorting makes the message independent of the order in which the codes are stored.
  if (!unreferenced.empty()) {
    // Byte order of UTF-8 is code-point order.
    std::sort(unreferenced.begin(), unreferenced.end());
    std::string list;
    for (std::string_view ref : unreferenced) {
      if (!list.empty()) list += ", ";
      list += ref;
    }
    throw_error(ErrorCode::inline_codes_unreferenced, list);
  }
  // A pair fails when its mask holds the open bit alone or the close bit alone, so two opens
  // without a close fail too. The order of open and close is not examined.
  constexpr unsigned kOnlyOpen = 1u << static_cast<unsigned>(CodeKind::Open);
  constexpr unsigned kOnlyClose = 1u << static_cast<unsigned>(CodeKind::Close);
  for (const auto& [pair_id, kinds] : pairs)
    if (kinds == kOnlyOpen || kinds == kOnlyClose)
      throw_error(ErrorCode::inline_pair_incomplete, pair_id);
}

}  // namespace pavix::types
