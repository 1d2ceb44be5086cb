#include "regen/po_rewrite.hpp"

#include <map>
#include <utility>

#include "pavix/io/byte_source.hpp"
#include "regen/descriptor_output.hpp"

namespace pavix::regen {

namespace {

// The text between double quotes as JSON writes it without ASCII escapes, except for the
// control characters JSON writes as \u00XX: gettext has no \u escape (msgfmt refuses it and
// PO readers take it for the letters "u001b"), so those are three octal digits.
void append_po_quoted(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        line += "\\\"";
        break;
      case '\\':
        line += "\\\\";
        break;
      case '\b':
        line += "\\b";
        break;
      case '\f':
        line += "\\f";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\t':
        line += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          line += '\\';
          line += static_cast<char>('0' + ((c >> 6) & 7));
          line += static_cast<char>('0' + ((c >> 3) & 7));
          line += static_cast<char>('0' + (c & 7));
        } else {
          line += c;
        }
    }
  }
  line += '"';
}

}  // namespace

void replace_po_directive(std::vector<std::string>& block, std::string_view directive,
                          std::string_view text) {
  std::string line(directive);
  line += ' ';
  append_po_quoted(line, text);
  line += '\n';
  if (const auto span = directive_span(block, directive)) {
    block[span->first] = std::move(line);
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(span->first + 1),
                block.begin() + static_cast<std::ptrdiff_t>(span->second));
    return;
  }
  if (!block.empty() &&
      (block.back().empty() || (block.back().back() != '\n' && block.back().back() != '\r')))
    block.back() += '\n';  // the last line of a file without a final line ending
  block.push_back(std::move(line));
}

PoRegeneration::PoRegeneration(const std::string& original, std::size_t max_entry_characters)
    : blocks_(io::open_file_source(original), max_entry_characters), reader_ids_(original) {}

// The unit key first, then each plural form in the order of its "msgstr[" line: the order
// in which a streaming document can answer them.
void PoRegeneration::plan_lookups(std::size_t block_number, const PoEntryKey& key) {
  const std::map<long long, std::string> ids = reader_ids_.ids_of(key.msgctxt, key.msgid);
  auto plan = [&](long long index, std::string directive) {
    const auto found = ids.find(index);
    if (found == ids.end()) {
      ++unmatched_;
      return;
    }
    lookups_.push_back({block_number, std::move(directive), ids_.size()});
    ids_.push_back(found->second);
  };
  if (!key.plural) {
    plan(0, "msgstr");
    return;
  }
  plan(0, "msgstr[0]");
  for (const long long index : key.plural_indexes)
    if (index != 0) plan(index, "msgstr[" + std::to_string(index) + "]");
}

std::size_t PoRegeneration::write(int output, const PoBatchTargets& targets) {
  DescriptorOutput out(output);
  std::vector<PoBlock> batch;
  std::vector<std::optional<std::string>> texts;
  bool ended = false;
  while (!ended) {
    batch.clear();
    lookups_.clear();
    ids_.clear();
    while (batch.size() < kPoBatchBlocks) {
      std::optional<PoBlock> block = blocks_.next();
      if (!block) {
        ended = true;
        break;
      }
      if (block->key) plan_lookups(batch.size(), *block->key);
      batch.push_back(std::move(*block));
    }
    texts.assign(ids_.size(), std::nullopt);
    // Asked also for an empty batch: the run's last chance to stop before the commit.
    targets(ids_, texts);
    std::size_t next_lookup = 0;
    for (std::size_t number = 0; number < batch.size(); ++number) {
      PoBlock& block = batch[number];
      for (; next_lookup < lookups_.size() && lookups_[next_lookup].block == number;
           ++next_lookup) {
        const Lookup& lookup = lookups_[next_lookup];
        if (const auto& text = texts[lookup.text])
          replace_po_directive(block.lines, lookup.directive, *text);
      }
      for (const std::string& line : block.lines) out.write(line);
      out.write(block.blank_lines);
    }
  }
  out.flush();
  return unmatched_;
}

}  // namespace pavix::regen
