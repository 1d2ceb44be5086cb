// The translations of one export, spooled into a private SQLite database so that a package
// of any size is rewritten without holding every translation in memory. The loader enforces
// the translation limits; the rewriters take translations by unit id and mark them taken, so
// the ones never taken can be counted at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/io/sqlite_spool.hpp"

namespace pavix::office {

struct TranslationLimits {
  std::int64_t max_text_unit_chars = 1000000;
  std::int64_t max_translation_units = 1000000;
  std::int64_t max_translation_bytes = 1073741824;
};

// Where a translation places one inline code of its unit: the byte offset in its text and
// the code's id.
struct CodePlace {
  std::size_t offset = 0;
  std::string ref;

  bool operator==(const CodePlace&) const = default;
};

// One translation: its text, and its inline codes in order (none for a plain text).
struct Translation {
  std::string text;
  std::vector<CodePlace> codes;
};

// Throws the reinsertion error "<limit> must be at least 1" for the first limit below 1.
void validate_translation_limits(const TranslationLimits& limits);

class TranslationSpool {
 public:
  // Checks the limits, then creates the database (the shared unnamed spool).
  explicit TranslationSpool(const TranslationLimits& limits);

  // Stores one translation; a unit id seen before is replaced and marked untaken again. Both
  // occurrences count against the limits.
  void store(std::string_view unit_id, std::string_view text,
             const std::vector<CodePlace>& codes = {});

  std::optional<Translation> lookup(std::string_view unit_id);
  // The translation, marked as taken.
  std::optional<Translation> consume(std::string_view unit_id);
  // Stored translations never taken.
  std::int64_t extra_count();
  // The id of the first stored translation (in the order they were stored) never taken.
  std::optional<std::string> first_extra();

  // Closes the connection; a second call does nothing.
  void close();
  bool is_open() const { return spool_.is_open(); }

 private:
  TranslationLimits limits_;
  io::SqliteSpool spool_;
  io::Statement insert_, select_, mark_, count_, first_extra_;
  std::int64_t stored_ = 0;
  std::int64_t bytes_ = 0;
};

}  // namespace pavix::office
