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
std::string message_key(const std::optional<std::string>& msgctxt, std::string_view msgid) {
  std::string key;
  if (msgctxt) {
    const std::string length = std::to_string(msgctxt->size());
    key.reserve(2 + length.size() + msgctxt->size() + msgid.size());
    key.append("c").append(length).append(":").append(*msgctxt);
  } else {
    key.reserve(1 + msgid.size());
    key.push_back('n');
  }
  key.append(msgid);
  return key;
}

[[noreturn]] void throw_registry_error(const unit_ids::IoError& error) {
  throw OSError(error.error_number.value_or(0), error.text());
}

}  // namespace

UniqueMessages::UniqueMessages() {
  auto registered = written_.register_unit_id(message_key(std::nullopt, ""), 1);
  if (!registered.ok()) throw_registry_error(registered.error());
}

bool UniqueMessages::register_message(const PoEntry& entry) {
  auto registered = written_.register_unit_id(message_key(entry.msgctxt, entry.msgid), 1);
  if (!registered.ok()) throw_registry_error(registered.error());
  return !registered.value().already_present;
}

bool UniqueMessages::make_unique(PoEntry& entry, std::string_view unit_id) {
  if (register_message(entry)) return false;
  const std::string base =
      entry.msgctxt ? *entry.msgctxt + " " + std::string(unit_id) : std::string(unit_id);
  entry.msgctxt = base;
  for (std::uint64_t suffix = 2; !register_message(entry); ++suffix) {
    entry.msgctxt = base + " #" + std::to_string(suffix);
  }
  return true;
}

}  // namespace pavix::po_output
