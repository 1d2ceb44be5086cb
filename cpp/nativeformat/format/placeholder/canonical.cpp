/*
 * Rewrites a text so that each placeholder becomes a marker built from its family, slot, role and
 * value type, and lists the same descriptors in a signature. Slots are numbered first, then one
 * pass copies the literal stretches and puts the markers between them.
 */
#include "placeholder/canonical.hpp"

#include <unordered_map>

namespace pavix::placeholder {
namespace {

constexpr char kMarker = '\x1f';

struct SlotKeyHash {
  size_t operator()(const std::pair<PlaceholderFamily, std::string_view>& k) const {
    return std::hash<std::string_view>()(k.second) * 31 + static_cast<size_t>(k.first);
  }
};

// Appends literal text, doubling U+001F so that a single one always delimits a marker.
void append_literal(std::string& out, std::string_view literal) {
  for (char c : literal) {
    out += c;
    if (c == kMarker) out += kMarker;
  }
}

// Neither the key nor the written form goes in, so renaming a key consistently leaves the
// descriptor unchanged.
void append_descriptor(std::string& out, const PlaceholderOccurrence& occurrence,
                       std::uint64_t slot) {
  out += family_name(syntax_family(occurrence.syntax));
  out += ':';
  out += std::to_string(slot);
  out += ':';
  out += role_name(occurrence.role);
  out += ':';
  out += value_type_name(occurrence.value_type);
}

}  // namespace

std::vector<std::uint64_t> number_placeholder_slots(
    std::span<const PlaceholderOccurrence> occurrences) {
  std::unordered_map<std::pair<PlaceholderFamily, std::string_view>, std::uint64_t, SlotKeyHash>
      slots;
  std::vector<std::uint64_t> out;
  out.reserve(occurrences.size());
  for (const auto& occurrence : occurrences) {
    // The map's size is read before the insertion, so a new pair gets the next number and a
    // repeated one keeps its own: keys a, b, a of one family give 0, 1, 0.
    auto [it, inserted] =
        slots.try_emplace({syntax_family(occurrence.syntax), occurrence.key}, slots.size());
    out.push_back(it->second);
  }
  return out;
}

CanonicalText build_canonical_text(std::string_view text,
                                   std::span<const PlaceholderOccurrence> occurrences) {
  auto slots = number_placeholder_slots(occurrences);
  CanonicalText result;
  result.text.reserve(text.size() + occurrences.size() * 32);
  result.signature = "v1|";
  size_t previous_end = 0;
  for (size_t i = 0; i < occurrences.size(); ++i) {
    const auto& occurrence = occurrences[i];
    // Occurrences must be in text order without overlap: a start before the previous end would
    // wrap the unsigned length around and copy the rest of the text.
    append_literal(result.text, text.substr(previous_end, occurrence.start_byte - previous_end));
    result.text += kMarker;
    result.text += "pavix:";
    append_descriptor(result.text, occurrence, slots[i]);
    result.text += kMarker;
    // A length above 3 means a descriptor already follows "v1|", so the first gets no separator;
    // without placeholders the signature stays "v1|".
    if (result.signature.size() > 3) result.signature += ';';
    append_descriptor(result.signature, occurrence, slots[i]);
    previous_end = occurrence.end_byte;
  }
  append_literal(result.text, text.substr(previous_end));
  return result;
}

CanonicalText canonicalize_text_placeholders(std::string_view text,
                                             const PlaceholderOptions& options) {
  return build_canonical_text(text, detect_placeholders_in_text(text, options));
}

}  // namespace pavix::placeholder
