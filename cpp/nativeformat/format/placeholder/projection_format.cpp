/*
 * Writes and reads the marks that tie a projected text to its tag map: tokens in the text and
 * placeholder attributes on the entries. choose_token_prefix finds a prefix, make_token joins it
 * with a number, and parse_projected_token takes such a token apart again. Both forms of
 * read_placeholder_metadata go through one reader, so a full entry and a packed code obey the same
 * checks. Malformed input ends in a throw from projection_errors, while an entry without
 * placeholder attributes is an ordinary empty answer.
 */
#include "placeholder/projection_format.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "placeholder/detect.hpp"
#include "placeholder/limits.hpp"
#include "placeholder/projection_errors.hpp"

namespace pavix::placeholder {
namespace {

// Detection, reading and stripping all go by this list, so a new attribute has to be added here,
// and the array size raised, to be seen by them.
constexpr std::array<std::string_view, 7> kAttributeKeys = {
    kAttrKind, kAttrSyntax, kAttrKey, kAttrRole, kAttrValueType, kAttrSequence, kAttrToken};

// Decimal digits with an optional leading "+", fitting 64 bits unsigned.
std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  // std::from_chars takes no "+", so one is removed first; in "++1" the second one still makes the
  // parse fail.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow sets ec, and the end check refuses trailing characters: "12x" parses 12 but stops
  // before the "x".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool is_placeholder_attribute_key(std::string_view name) {
  for (auto key : kAttributeKeys) {
    if (key == name) return true;
  }
  return false;
}

void add_projected_syntaxes(const unit::TagMap& tag_map, std::set<std::string>& out) {
  for (const auto& [key, entry] : tag_map) {
    for (const auto& [name, value] : entry.attributes) {
      if (name == kAttrSyntax) out.insert(value);
    }
  }
}

bool has_placeholder_metadata(const unit::TagMap& tag_map) {
  for (const auto& [key, entry] : tag_map) {
    for (const auto& [name, value] : entry.attributes) {
      if (is_placeholder_attribute_key(name)) return true;
    }
  }
  return false;
}

namespace {

// The metadata of the code `id`, whose attributes `for_each_attribute(visit)` hands over as
// (name, value) views.
template <class ForEach>
std::optional<PlaceholderMetadataView> read_metadata(std::string_view id,
                                                     ForEach for_each_attribute) {
  // Set by any of the seven attributes, which separates an entry without metadata (none) from one
  // with incomplete metadata (a throw).
  bool seen = false;
  std::optional<std::string_view> token;
  std::optional<std::uint64_t> sequence;
  std::optional<ProjectedKind> kind;
  for_each_attribute([&](std::string_view name, std::string_view value) {
    if (!is_placeholder_attribute_key(name)) return;
    seen = true;
    if (name == kAttrToken) {
      // The attributes are a list of pairs, so a name can occur twice; a repeat is refused instead
      // of letting the last one win.
      if (token) fail_invalid_projection_metadata(id);
      token = value;
    } else if (name == kAttrKind) {
      if (kind) fail_invalid_projection_metadata(id);
      if (value == "runtime") {
        kind = ProjectedKind::Runtime;
      } else if (value == "inline") {
        kind = ProjectedKind::Inline;
      } else {
        fail_invalid_projection_metadata(id);
      }
    } else if (name == kAttrSequence) {
      if (sequence) fail_invalid_projection_metadata(id);
      sequence = parse_unsigned(value);
      // A sequence of "0" is accepted here, unlike the number of a token, which must be at least
      // 1.
      if (!sequence) fail_invalid_projection_metadata(id);
    }
  });
  if (!seen) return std::nullopt;
  if (!token || !sequence || !kind) fail_invalid_projection_metadata(id);
  return PlaceholderMetadataView{*token, *sequence, *kind};
}

}  // namespace

std::optional<PlaceholderMetadata> read_placeholder_metadata(const unit::TagMapEntry& entry) {
  const auto found = read_metadata(entry.id, [&](auto visit) {
    for (const auto& [name, value] : entry.attributes) visit(name, value);
  });
  if (!found) return std::nullopt;
  // The token is copied out of the entry, so this result may outlive it; the packed form below
  // returns a view instead.
  return PlaceholderMetadata{std::string(found->token), found->sequence, found->kind};
}

std::optional<PlaceholderMetadataView> read_placeholder_metadata(const unit::PackedCode& code) {
  return read_metadata(code.id, [&](auto visit) { code.for_each_attribute(visit); });
}

ProjectedToken parse_projected_token(std::string_view token) {
  // The size test comes first: front() and back() need a non-empty view, and size() - 2 below must
  // not wrap around.
  if (token.size() < 2 || token.front() != '{' || token.back() != '}') {
    fail_invalid_projected_token(token);
  }
  std::string_view inner = token.substr(1, token.size() - 2);
  // The last "_P" counts because the prefix may hold one too: "{PAVIX_P1_P2}" gives the prefix
  // "PAVIX_P1" and the number 2.
  auto split = inner.rfind("_P");
  if (split == std::string_view::npos) fail_invalid_projected_token(token);
  std::string_view prefix = inner.substr(0, split);
  std::string_view digits = inner.substr(split + 2);
  if (prefix.size() < 5 || !prefix.starts_with("PAVIX")) fail_invalid_projected_token(token);
  // A leading zero is refused; "+" is allowed before the first digit.
  if (digits.empty() || digits.front() == '0') fail_invalid_projected_token(token);
  auto number = parse_unsigned(digits);
  // "+0" gets past the leading-zero test above and is caught here as zero.
  if (!number || *number == 0) fail_invalid_projected_token(token);
  return ProjectedToken{std::string(prefix), *number};
}

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Reading through unsigned char keeps bytes above 0x7F at 128 to 255; a signed char would be
  // sign-extended and change the hash.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string choose_token_prefix(std::string_view text,
                                std::span<const std::string_view> also_avoid) {
  const auto free = [&](const std::string& needle) {
    if (text.find(needle) != std::string_view::npos) return false;
    for (std::string_view other : also_avoid) {
      if (other.find(needle) != std::string_view::npos) return false;
    }
    return true;
  };
  if (free(std::string(kTokenOpening))) return std::string(kPlainTokenPrefix);
  // Sixteen hex digits and the terminating null.
  char hex[17];
  // Only `text` is hashed; the texts in `also_avoid` influence the result through the free checks
  // alone.
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(fnv1a64(text)));
  std::string hashed = std::string("PAVIX_") + hex;
  if (free("{" + hashed + "_P")) return hashed;
  for (int i = 2; i <= kMaxTokenPrefixVariant; ++i) {
    std::string numbered = hashed + "_" + std::to_string(i);
    if (free("{" + numbered + "_P")) return numbered;
  }
  return hashed + "_" + std::to_string(text.size());
}

std::string make_token(std::string_view prefix, std::uint64_t n) {
  // The largest 64-bit value, 18446744073709551615, has exactly 20 digits, so to_chars cannot run
  // out of room.
  char digits[20];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, n);
  const std::string_view number(digits, static_cast<std::size_t>(written.ptr - digits));
  // Written in one piece: a short token stays inside the string instead of on the heap.
  char text[64];
  // The 4 covers the two braces and "_P": "PAVIX" with 12 gives 5 + 2 + 4 = 11, the length of
  // "{PAVIX_P12}".
  const std::size_t size = prefix.size() + number.size() + 4;
  if (size > sizeof text) {
    std::string token;
    token.reserve(size);
    token += '{';
    token += prefix;
    token += "_P";
    token += number;
    token += '}';
    return token;
  }
  text[0] = '{';
  std::memcpy(text + 1, prefix.data(), prefix.size());
  std::memcpy(text + 1 + prefix.size(), "_P", 2);
  std::memcpy(text + 3 + prefix.size(), number.data(), number.size());
  text[size - 1] = '}';
  return std::string(text, size);
}

void strip_placeholder_attributes(unit::TagMapEntry& entry) {
  // Read the metadata before this step: afterwards read_placeholder_metadata answers none for the
  // entry.
  std::erase_if(entry.attributes,
                [](const auto& pair) { return is_placeholder_attribute_key(pair.first); });
}

}  // namespace pavix::placeholder
