// Validation of a unit before the interchange writer appends it: no key list of the unit may
// hold the same key twice. Every map of the data model is a list of entries in a native unit
// record, so a repeated key is possible there; the first repetition, in a fixed order of the
// lists, is reported with the path of its list. Keys are compared byte for byte, each list
// against itself only. Lists are checked with a unit-id registry, so a list of millions of
// keys needs bounded memory; a failure of that registry is returned as the I/O error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "failure/writer_error.hpp"
#include "interchange/display_form.hpp"
#include "unit_ids/registry.hpp"

namespace pavix::interchange {

using failure::DuplicateKey;
using failure::WriterError;

// The keys of one list, registered in order: the first key seen before, or the registry's
// failure.
class KeyListCheck {
 public:
  // Nothing when `key` is new in this list.
  std::optional<WriterError> add(std::string_view key, const auto& path_of) {
    auto registered = registry_.register_unit_id(key, 0);
    if (!registered.ok()) return WriterError{std::move(registered.error())};
    if (!registered.value().already_present) return std::nullopt;
    return DuplicateKey{std::string(key), path_of()};
  }

 private:
  unit_ids::UnitIdRegistry registry_;
};

// The first repeated key of `list` (keys taken with `key_of`), reported at the path that
// `path_of` builds; lists of fewer than two entries need no registry.
template <class List, class KeyOf, class PathOf>
std::optional<WriterError> find_duplicate_key_by(const List& list, KeyOf key_of, PathOf path_of) {
  if (std::size(list) < 2) return std::nullopt;
  KeyListCheck check;
  for (const auto& entry : list) {
    if (auto failure = check.add(std::string_view(key_of(entry)), path_of)) return failure;
  }
  return std::nullopt;
}

// The first repeated key of a list of (key, value) pairs: extension pairs, attributes, or
// the entries of a tag map.
template <class Pairs>
std::optional<WriterError> find_duplicate_key(const Pairs& pairs, const std::string& path) {
  return find_duplicate_key_by(
      pairs, [](const auto& pair) -> std::string_view { return pair.first; }, [&] { return path; });
}

namespace detail {

// Paths are built only when a repetition is reported: `owner` is a callable giving the path
// of the record that holds the list.
inline constexpr auto pair_key = [](const auto& pair) -> std::string_view { return pair.first; };

template <class Record, class Owner>
std::optional<WriterError> check_extensions(const Record& record, const Owner& owner,
                                            const char* field = ".extensions") {
  return find_duplicate_key_by(record.extensions, pair_key, [&] { return owner() + field; });
}

template <class Comments, class Owner>
std::optional<WriterError> check_comments(const Comments& comments, const Owner& owner) {
  for (std::size_t i = 0; i < comments.size(); ++i) {
    const auto note_path = [&] { return owner() + ".comments[" + std::to_string(i) + "]"; };
    const auto& note = comments[i];
    if (auto failure = check_extensions(note, note_path)) return failure;
    if (note.origin) {
      if (auto failure = check_extensions(*note.origin, note_path, ".origin.extensions")) {
        return failure;
      }
    }
  }
  return std::nullopt;
}

// The attribute names of each entry of a tag map, entry by entry.
template <class TagMap, class MapPath>
std::optional<WriterError> check_tag_map_attributes(const TagMap& map, const MapPath& map_path) {
  for (const auto& item : map) {
    const auto& key = item.first;  // a plain reference, so the lambda may capture it
    if (auto failure = find_duplicate_key_by(item.second.attributes, pair_key, [&] {
          return map_path() + "[" + quoted_display_form(key) + "].attributes";
        })) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace detail

// Checks every key list of `unit`, in this order, and returns the first repetition:
//  1. the target locales (P.targets), 2. P.extensions, 3. P.plural.extensions,
//  4. P.meta.extensions, 5. each note's extensions and its origin's
//  (P.comments[i].extensions, P.comments[i].origin.extensions), 6. P.previous_context and
//  7. P.next_context extensions, 8. the source and target tag-map keys, then the attributes
//  of each source entry and of each target entry (P.tags.source_tag_map["K"].attributes),
//  9. for each target, with Q = P.targets["L"]: Q.extensions, Q.meta.extensions, its notes,
//  Q.plural.extensions, its tag-map keys (Q.tags.tag_map) and each entry's attributes.
// Absent optional parts are skipped. `path` names the unit (the writer passes unit "id").
//
// `Unit` is the native unit record: fields `targets` (each with `locale`, `extensions`,
// `meta`, `comments`, optional `plural` and optional `tags` with `tag_map`), `extensions`,
// optional `plural`, `meta`, `comments` (each with `extensions` and optional `origin`),
// optional `previous_context` and `next_context`, and optional `tags` with `source_tag_map`
// and `target_tag_map`; pairs are (key, value) and tag-map entries carry `attributes`.
template <class Unit>
std::optional<WriterError> validate_unit_targets(const Unit& unit, const std::string& path) {
  using detail::check_comments;
  using detail::check_extensions;
  using detail::check_tag_map_attributes;
  using detail::pair_key;
  const auto p = [&] { return path; };
  if (auto failure = find_duplicate_key_by(
          unit.targets, [](const auto& target) -> std::string_view { return target.locale; },
          [&] { return path + ".targets"; })) {
    return failure;
  }
  if (auto failure = check_extensions(unit, p)) return failure;
  if (unit.plural) {
    if (auto failure = check_extensions(*unit.plural, p, ".plural.extensions")) return failure;
  }
  if (auto failure = check_extensions(unit.meta, p, ".meta.extensions")) return failure;
  if (auto failure = check_comments(unit.comments, p)) return failure;
  if (unit.previous_context) {
    if (auto failure =
            check_extensions(*unit.previous_context, p, ".previous_context.extensions")) {
      return failure;
    }
  }
  if (unit.next_context) {
    if (auto failure = check_extensions(*unit.next_context, p, ".next_context.extensions")) {
      return failure;
    }
  }
  if (unit.tags) {
    const auto source = [&] { return path + ".tags.source_tag_map"; };
    const auto target = [&] { return path + ".tags.target_tag_map"; };
    if (auto failure = find_duplicate_key_by(unit.tags->source_tag_map, pair_key, source)) {
      return failure;
    }
    if (auto failure = find_duplicate_key_by(unit.tags->target_tag_map, pair_key, target)) {
      return failure;
    }
    if (auto failure = check_tag_map_attributes(unit.tags->source_tag_map, source)) {
      return failure;
    }
    if (auto failure = check_tag_map_attributes(unit.tags->target_tag_map, target)) {
      return failure;
    }
  }
  for (const auto& target : unit.targets) {
    const auto q = [&] { return path + ".targets[" + quoted_display_form(target.locale) + "]"; };
    if (auto failure = check_extensions(target, q)) return failure;
    if (auto failure = check_extensions(target.meta, q, ".meta.extensions")) return failure;
    if (auto failure = check_comments(target.comments, q)) return failure;
    if (target.plural) {
      if (auto failure = check_extensions(*target.plural, q, ".plural.extensions")) {
        return failure;
      }
    }
    if (target.tags) {
      const auto map_path = [&] { return q() + ".tags.tag_map"; };
      if (auto failure = find_duplicate_key_by(target.tags->tag_map, pair_key, map_path)) {
        return failure;
      }
      if (auto failure = check_tag_map_attributes(target.tags->tag_map, map_path)) {
        return failure;
      }
    }
  }
  return std::nullopt;
}

}  // namespace pavix::interchange
