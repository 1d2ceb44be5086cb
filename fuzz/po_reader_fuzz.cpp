// libFuzzer target for the PO line and entry reader and the PO literal codec. The first
// byte picks small or default limits, so limit paths are reached with short inputs too.
// Checked beyond "no crash": every decoded text is valid UTF-8, failures are the engine's
// own errors, and decoding the escaped form of a decoded literal gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "po/entry_reader.hpp"
#include "po/literal.hpp"
#include "po/text_split.hpp"
#include "po/unicode_text.hpp"

namespace {

// Names the broken expectation before aborting, so a finding explains itself.
#define require(condition)                                          \
  do {                                                              \
    if (!(condition)) {                                             \
      std::fprintf(stderr, "expectation failed: %s\n", #condition); \
      std::abort();                                                 \
    }                                                               \
  } while (false)

void require_utf8(std::string_view text) {
  require(!pavix::po::find_utf8_fault(text));
}

void check_literal_round_trip(std::string_view text) {
  if (pavix::po::find_utf8_fault(text)) return;
  std::string decoded;
  if (pavix::po::unescape_po_literal(text, decoded)) return;
  require_utf8(decoded);
  const std::string quoted = "\"" + pavix::po::escape_po_string(decoded) + "\"";
  std::string again;
  require(!pavix::po::unescape_po_literal(quoted, again));
  require(again == decoded);
}

void read_entries(std::string_view bytes, bool small_limits) {
  pavix::po::PoReadLimits limits;
  if (small_limits) limits = {64, 512, 4};
  pavix::po::PoEntryReader reader(std::make_unique<pavix::po::MemoryByteSource>(bytes), "fuzz.po",
                                  limits);
  try {
    while (auto entry = reader.read_po_line()) {
      require(entry->has_msgid());
      require(entry->plural_forms.size() <= limits.plural_forms);
      require_utf8(entry->msgid);
      require_utf8(entry->msgid_plural);
      require_utf8(entry->msgstr);
      if (entry->msgctxt) require_utf8(*entry->msgctxt);
      for (const auto& [index, form] : entry->plural_forms) require_utf8(form);
      for (const auto& reference : entry->references) {
        require_utf8(reference.path);
        for (char c : reference.line) require(c >= '0' && c <= '9');
      }
      for (const auto& flag : entry->flags) require(!flag.empty());
    }
    require(reader.at_end());
    require(!reader.read_po_line());
  } catch (const pavix::ValueError&) {
    // Bad input is reported, never crashed on.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool small_limits = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  read_entries(bytes, small_limits);
  check_literal_round_trip(bytes);
  std::string_view rest = bytes;
  if (!pavix::po::find_utf8_fault(bytes)) {
    while (pavix::po::next_po_reference(rest)) {
    }
    (void)pavix::po::split_header_fields(bytes);
  }
  return 0;
}
