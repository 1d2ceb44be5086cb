/*
 * Hashes a row's locale, target and source as one string. The same byte-to-number step reads the
 * keys that arrive in bulk, so both sides compare alike.
 */
#include "db/stored_source_keys.hpp"

#include <cstring>
#include <string>

#include "db/md5.hpp"

namespace pavix::db {
namespace {

// The length fixes where a text ends: "ab" becomes "2:ab", and an empty target "0:" stays apart
// from the "-" of an absent one.
void append_counted(std::string& out, std::string_view text) {
  out.append(std::to_string(text.size()));
  out.push_back(':');
  out.append(text);
}

std::uint64_t key_of(const unsigned char* bytes) {
  std::uint64_t key;
  std::memcpy(&key, bytes, sizeof key);
  return key;
}

}  // namespace

std::uint64_t stored_source_key(std::string_view source, std::string_view target_locale,
                                std::optional<std::string_view> target) {
  std::string encoded;
  encoded.reserve(source.size() + target_locale.size() + (target ? target->size() : 0) + 24);
  append_counted(encoded, target_locale);
  if (target)
    append_counted(encoded, *target);
  else
    encoded.push_back('-');
  // The source comes last, so it needs no length.
  encoded.append(source);
  return key_of(md5_digest(encoded).data());
}

void StoredSourceKeys::add_packed(std::string_view packed) {
  keys_.reserve(keys_.size() + packed.size() / sizeof(std::uint64_t));
  const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
  for (std::size_t at = 0; at + sizeof(std::uint64_t) <= packed.size(); at += sizeof(std::uint64_t))
    keys_.insert(key_of(bytes + at));
}

}  // namespace pavix::db
