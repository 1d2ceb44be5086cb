// PO regeneration: the original catalogue written back block by block (a block is one entry,
// the non-blank lines between blank lines), only the translation lines of entries the
// document translates replaced; every other line keeps its bytes. Blocks go in batches: a
// batch is read and keyed, its translations asked for at once, then it is written, so the
// caller can take the interpreter lock once per batch.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regen/po_blocks.hpp"
#include "regen/po_reader_ids.hpp"

namespace pavix::regen {

// The translations of one batch: one text per unit id, in the order given, empty on entry;
// an entry left empty leaves its line as it was. Also the place to stop the run (by
// throwing).
using PoBatchTargets = std::function<void(const std::vector<std::string>& unit_ids,
                                          std::vector<std::optional<std::string>>& texts)>;

inline constexpr std::size_t kPoBatchBlocks = 256;

// "<directive> <text as a JSON string>\n" in place of the block's first directive line of
// that keyword and its continuation lines, or after the block's last line (which gets a line
// feed first when it has no line ending).
void replace_po_directive(std::vector<std::string>& block, std::string_view directive,
                          std::string_view text);

class PoRegeneration {
 public:
  // Opens the original twice: for its blocks and through the PO reader for its unit ids.
  PoRegeneration(const std::string& original, std::size_t max_entry_characters);

  // Writes the regenerated catalogue into `output` (a descriptor the caller commits). Returns
  // the number of keys the reader never gave an id (no unit can answer them).
  std::size_t write(int output, const PoBatchTargets& targets);

 private:
  struct Lookup {
    std::size_t block;
    std::string directive;
    std::size_t text;  // the position of its id (and text) in the batch
  };

  void plan_lookups(std::size_t block_number, const PoEntryKey& key);

  PoBlockReader blocks_;
  PoReaderIds reader_ids_;
  std::vector<Lookup> lookups_;
  std::vector<std::string> ids_;
  std::size_t unmatched_ = 0;
};

}  // namespace pavix::regen
