/*
 * Keeps message pairs unique by turning each context and msgid into one key string and registering
 * it, in a set in memory or in the unit-id registry, as chosen at construction. make_unique
 * registers an entry and, while its key is taken, rewrites the context and tries again. A
 * preceding prepare call only hashes the key early for the registry; the next registration uses
 * that work or discards it.
 */
#include "po_output/unique_messages.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "pavix/common/errors.hpp"

namespace pavix::po_output {
namespace {

// The registry key of a message: the context, marked present or absent and led by its length
// so that no context and msgid pair can spell another (a document's texts may hold a NUL),
// then the msgid.
void make_message_key(std::string& key, const std::optional<std::string>& msgctxt,
                      std::string_view msgid) {
  key.clear();
  if (msgctxt) {
    // Context "ab" with msgid "c" gives "c2:abc", context "a" with "bc" gives "c1:abc", and no
    // context with "abc" gives "nabc".
    key.append("c").append(std::to_string(msgctxt->size())).append(":").append(*msgctxt);
  } else {
    key.append("n");
  }
  key.append(msgid);
}

[[noreturn]] void throw_registry_error(const unit_ids::IoError& error) {
  failure::throw_io_error(error);
}

}  // namespace

UniqueMessages::UniqueMessages(Storage storage, std::size_t expected) {
  // One place more than expected, for the header's pair registered below.
  if (storage == Storage::in_memory) in_memory_.emplace(expected + 1);
  make_message_key(key_, std::nullopt, "");
  register_key(key_);
}

void UniqueMessages::prepare(const PoEntry& entry) {
  if (in_memory_) return;
  make_message_key(prepared_key_, entry.msgctxt, entry.msgid);
  prepared_ = written_.prepare_unit_id(prepared_key_);
  has_prepared_ = true;
}

bool UniqueMessages::register_key(std::string_view key, const unit_ids::PreparedKey& prepared) {
  if (in_memory_) return in_memory_->insert(key);
  auto registered = written_.register_unit_id(key, 1, prepared);
  if (!registered.ok()) throw_registry_error(registered.error());
  return !registered.value().already_present;
}

bool UniqueMessages::register_message(const PoEntry& entry) {
  make_message_key(key_, entry.msgctxt, entry.msgid);
  if (has_prepared_) {
    // Cleared before the comparison, so a prepared hash serves one registration at most and is
    // dropped when the pair has changed since.
    has_prepared_ = false;
    if (key_ == prepared_key_) return register_key(key_, prepared_);
  }
  return register_key(key_);
}

bool UniqueMessages::holds(const PoEntry& entry) {
  make_message_key(key_, entry.msgctxt, entry.msgid);
  auto registered = written_.unit_id_is_registered(key_);
  if (!registered.ok()) throw_registry_error(registered.error());
  return registered.value();
}

bool UniqueMessages::make_unique(PoEntry& entry, std::string_view unit_id) {
  if (register_message(entry)) return false;
  const std::string base =
      entry.msgctxt ? *entry.msgctxt + " " + std::string(unit_id) : std::string(unit_id);
  entry.msgctxt = base;
  // `base` stays fixed, so suffixes replace each other ("u1", "u1 #2", "u1 #3"); the call that
  // ends the loop has also registered the new pair.
  for (std::uint64_t suffix = 2; !register_message(entry); ++suffix) {
    entry.msgctxt = base + " #" + std::to_string(suffix);
  }
  return true;
}

}  // namespace pavix::po_output
