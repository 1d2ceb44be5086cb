#include "placeholder/packed_export.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "placeholder/error.hpp"
#include "placeholder/export_record.hpp"
#include "placeholder/projection_format.hpp"
#include "unit/packed_tags.hpp"

namespace pavix::placeholder {
namespace {

// Maps longer than this take the full step: a code is looked up by walking the map.
constexpr std::size_t kMostCodesInPlace = 16;

// What a runtime placeholder's attributes tell: its token, the token's sequence number and
// prefix; `runtime` false for a code that is no runtime placeholder.
struct RuntimeToken {
  bool runtime = false;
  std::string_view token;
  std::uint64_t number = 0;
  std::string_view prefix;
};

// Throws what reading the metadata and the token throws.
RuntimeToken runtime_token(const unit::PackedCode& code) {
  const auto metadata = read_placeholder_metadata(code);
  if (!metadata || metadata->kind != ProjectedKind::Runtime) return {};
  const ProjectedToken token = parse_projected_token(metadata->token);
  if (metadata->sequence != token.number) return {};
  // The prefix stands right after the token's opening brace.
  return {true, metadata->token, token.number, metadata->token.substr(1, token.prefix.size())};
}

// runtime_token of a code that names a set of the process-wide attribute table: the same few
// sets come back unit after unit, and a set never changes, so each is read once per thread.
// A set whose reading throws is not kept, so that it throws again for every code naming it.
const RuntimeToken& shared_runtime_token(const unit::PackedCode& code) {
  struct Kept {
    const unit::StringPairs* set = nullptr;
    RuntimeToken token;
  };
  constexpr std::size_t kKept = 64;
  thread_local std::array<Kept, kKept> kept;
  const auto slot =
      reinterpret_cast<std::uintptr_t>(code.shared_attributes) / sizeof(unit::StringPairs) % kKept;
  Kept& entry = kept[slot];
  if (entry.set != code.shared_attributes) {
    entry.set = nullptr;
    entry.token = runtime_token(code);
    entry.set = code.shared_attributes;
  }
  return entry.token;
}

// Up to kMostCodesInPlace codes copied in as they are read. A code is trivially copied and
// destroyed, so the slots are left unmade until used: making all of them first would cost
// more than reading the few codes a text has.
class HeldCodes {
 public:
  static_assert(std::is_trivially_copyable_v<unit::PackedCode> &&
                std::is_trivially_destructible_v<unit::PackedCode>);

  void add(const unit::PackedCode& code) { new (slot(size_++)) unit::PackedCode(code); }
  const unit::PackedCode& operator[](std::size_t index) const {
    return *std::launder(reinterpret_cast<const unit::PackedCode*>(slot(index)));
  }
  std::size_t size() const { return size_; }

 private:
  const std::byte* slot(std::size_t index) const {
    return bytes_ + index * sizeof(unit::PackedCode);
  }
  std::byte* slot(std::size_t index) { return bytes_ + index * sizeof(unit::PackedCode); }

  alignas(unit::PackedCode) std::byte bytes_[sizeof(unit::PackedCode) * kMostCodesInPlace];
  std::size_t size_ = 0;
};

// The checks and the writing of runtime_text_from_packed; a fault the full step would report
// answers false, so that the full step reports it. `token_prefix`, when given, receives the
// prefix of the text's tokens (left as it is for a text without codes).
bool runtime_text(std::string_view text, const unit::PackedTagMap& tag_map,
                  const unit::PackedParts& parts, bool resolve, bool any_order,
                  std::string& written, std::string_view* token_prefix = nullptr) {
  written.clear();
  if (parts.empty()) {
    if (!tag_map.empty()) return false;
    written.assign(text);
    return true;
  }
  if (tag_map.size() > kMostCodesInPlace) return false;
  // The codes read once, each key once.
  HeldCodes codes;
  for (const unit::PackedCode& code : tag_map) {
    for (std::size_t i = 0; i < codes.size(); ++i)
      if (codes[i].key == code.key) return false;
    codes.add(code);
  }
  const std::size_t code_count = codes.size();
  std::array<bool, kMostCodesInPlace> referenced{};
  std::size_t at = 0;  // how much of `text` the parts have spelled
  const auto spells = [&](std::string_view piece) {
    if (text.substr(at, piece.size()) != piece) return false;
    at += piece.size();
    return true;
  };
  std::array<std::uint64_t, kMostCodesInPlace> numbers;  // the token numbers met so far
  std::uint64_t expected = 1;
  std::string_view prefix;
  std::size_t referenced_count = 0;
  for (const unit::PackedPart& part : parts) {
    if (!part.code) {
      if (!spells(part.value)) return false;
      if (resolve) written.append(part.value);
      continue;
    }
    std::size_t found = 0;
    while (found < code_count && codes[found].key != part.value) ++found;
    if (found == code_count || referenced[found]) return false;
    referenced[found] = true;
    ++referenced_count;
    const unit::PackedCode& code = codes[found];
    if (code.kind != unit::kPlaceholderStandalone || !code.original_text) return false;
    const RuntimeToken token =
        code.shared_attributes ? shared_runtime_token(code) : runtime_token(code);
    if (!token.runtime || !spells(token.token)) return false;
    if (any_order) {
      const auto met = numbers.begin() + static_cast<std::ptrdiff_t>(expected - 1);
      if (std::find(numbers.begin(), met, token.number) != met) return false;
      *met = token.number;
    } else if (token.number != expected) {
      return false;
    }
    if (expected > 1 && token.prefix != prefix) return false;
    if (expected == 1) prefix = token.prefix;
    ++expected;
    if (resolve) written.append(*code.original_text);
  }
  if (at != text.size() || referenced_count != code_count) return false;
  if (!resolve) written.assign(text);
  if (token_prefix && code_count > 0) *token_prefix = prefix;
  return true;
}

// Whether `text` may hold a token of a source whose tokens begin "{<prefix>_P": a target with
// no codes of its own that holds none is written as it stands when resolving, as the full
// step leaves a text in which it finds none of its source's tokens.
bool may_hold_tokens(std::string_view text, std::string_view prefix) {
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    if (rest.starts_with(prefix) && rest.substr(prefix.size()).starts_with("_P")) return true;
  }
  return false;
}

// The texts of `unit` written from its packed codes, or false (the unit unchanged) when one
// of them needs the full step.
bool write_from_packed(unit::UnitRecord& unit, const PackedUnitCodes& codes, bool resolve) {
  if (unit.tags) return false;  // codes read as objects
  for (std::size_t i = 0; i < unit.targets.size(); ++i)
    if (unit.targets[i].tags) return false;
  thread_local std::string source;
  thread_local std::string target;
  thread_local std::vector<std::string> entries;
  bool source_has_codes = false;
  std::string_view prefix;  // of the source's tokens
  // A text without codes of its own is read against its source's when resolving: one that
  // may hold the source's tokens takes the full step, any other is written as it stands.
  const auto read_against_source = [&](std::string_view text, std::string& out) {
    if (may_hold_tokens(text, prefix)) return false;
    out.assign(text);
    return true;
  };
  if (codes.tags) {
    const unit::PackedTagsView view(*codes.tags);
    source_has_codes = !view.source_tag_map.empty();
    if (!runtime_text(unit.source, view.source_tag_map, view.source_parts, resolve, false, source,
                      &prefix))
      return false;
    if (unit.target) {
      if (view.target_parts.empty() && view.target_tag_map.empty() && resolve && source_has_codes) {
        if (!read_against_source(*unit.target, target)) return false;
      } else if (!runtime_text(*unit.target, view.target_tag_map, view.target_parts, resolve, true,
                               target)) {
        return false;
      }
    } else if (!view.target_parts.empty() || !view.target_tag_map.empty()) {
      return false;
    }
  }
  if (entries.size() < unit.targets.size()) entries.resize(unit.targets.size());
  for (std::size_t i = 0; i < unit.targets.size(); ++i) {
    const unit::TargetRecord& entry = unit.targets[i];
    const std::optional<std::string_view> packed =
        i < codes.target_tags.size() ? codes.target_tags[i] : std::nullopt;
    if (!entry.text) {
      if (packed) return false;
      continue;
    }
    if (!packed) {
      if (!resolve || !source_has_codes)
        entries[i].assign(*entry.text);
      else if (!read_against_source(*entry.text, entries[i]))
        return false;
      continue;
    }
    const unit::PackedTargetTagsView view(*packed);
    if (view.parts.empty() && view.tag_map.empty() && resolve && source_has_codes) {
      if (!read_against_source(*entry.text, entries[i])) return false;
    } else if (!runtime_text(*entry.text, view.tag_map, view.parts, resolve, true, entries[i])) {
      return false;
    }
  }
  // Every text checked: only now is the unit changed.
  if (codes.tags) {
    unit.source.swap(source);
    if (unit.target) unit.target->swap(target);
  }
  for (std::size_t i = 0; i < unit.targets.size(); ++i)
    if (unit.targets[i].text) unit.targets[i].text->swap(entries[i]);
  return true;
}

}  // namespace

bool runtime_text_from_packed(std::string_view text, const unit::PackedTagMap& tag_map,
                              const unit::PackedParts& parts, bool resolve, bool any_order,
                              std::string& written) {
  try {
    return runtime_text(text, tag_map, parts, resolve, any_order, written);
  } catch (const PlaceholderError&) {
    return false;  // the full step names the unit and the field
  }
}

void prepare_packed_export_record(unit::UnitRecord& unit, const PackedUnitCodes& codes,
                                  bool resolve, std::string_view unit_id) {
  bool written = false;
  try {
    written = write_from_packed(unit, codes, resolve);
  } catch (const PlaceholderError&) {
    written = false;
  }
  if (written) return;
  if (codes.tags && !unit.tags) unit.tags = unit::unpack_tags(*codes.tags);
  for (std::size_t i = 0; i < unit.targets.size() && i < codes.target_tags.size(); ++i) {
    if (codes.target_tags[i] && !unit.targets[i].tags)
      unit.targets[i].tags = unit::unpack_target_tags(*codes.target_tags[i]);
  }
  prepare_export_record_in_place(unit, resolve, unit_id);
}

}  // namespace pavix::placeholder
