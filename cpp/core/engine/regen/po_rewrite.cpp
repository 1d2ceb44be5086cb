#include "regen/po_rewrite.hpp"

#include <algorithm>
#include <utility>

#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/text/utf8.hpp"
#include "po/unicode_text.hpp"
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

bool ends_line(std::string_view raw) {
  return !raw.empty() && (raw.back() == '\n' || raw.back() == '\r');
}

}  // namespace

std::string po_directive_line(std::string_view directive, std::string_view text) {
  std::string line(directive);
  line += ' ';
  append_po_quoted(line, text);
  line += '\n';
  return line;
}

PoRegeneration::PoRegeneration(const std::string& original, std::size_t max_entry_characters)
    : path_(original),
      max_entry_characters_(max_entry_characters),
      lines_(io::open_file_source(original), original),
      // A character is four bytes at most: the reader lets through every entry the
      // regeneration's own count of characters accepts.
      entries_(original, std::uint64_t{4} * max_entry_characters) {}

bool PoRegeneration::next_line() {
  if (!lines_.next()) return false;
  // An entry is the run of non-blank lines between blank lines.
  if (po::trim_start(lines_.line()).empty()) {
    entry_characters_ = 0;
  } else {
    entry_characters_ += text::code_point_count(lines_.raw_line());
    if (entry_characters_ > max_entry_characters_)
      throw ValueError("PO entry exceeds its regeneration size limit");
  }
  return true;
}

void PoRegeneration::copy_lines(std::optional<std::uint64_t> last_line,
                                const std::vector<Edit>& edits, std::size_t& next_edit,
                                DescriptorOutput& out) {
  auto put = [&](std::string_view bytes) {
    if (bytes.empty()) return;
    out.write(bytes);
    output_ends_line_ = ends_line(bytes);
  };
  while (!last_line || lines_.line_number() < *last_line) {
    if (!next_line()) {
      if (!last_line) break;
      // Only a file changed between the two reads gets here.
      throw RuntimeError(lines_.location(lines_.line_number()) +
                         "PO file ended before the line its reader keyed");
    }
    const std::uint64_t number = lines_.line_number();
    if (next_edit < edits.size() && !edits[next_edit].insert && edits[next_edit].first == number) {
      const Edit& edit = edits[next_edit++];
      put(edit.line);
      while (lines_.line_number() < edit.last) {
        if (!next_line())
          throw RuntimeError(lines_.location(lines_.line_number()) +
                             "PO file ended before the line its reader keyed");
      }
    } else {
      put(lines_.raw_line());
    }
    while (next_edit < edits.size() && edits[next_edit].insert &&
           edits[next_edit].first == lines_.line_number()) {
      if (!output_ends_line_) put("\n");  // the last line of a file without a final line end
      put(edits[next_edit++].line);
    }
  }
}

void PoRegeneration::write(int output, const PoBatchTargets& targets) {
  DescriptorOutput out(output);
  struct Lookup {
    std::size_t entry;
    std::uint32_t index;
  };
  std::vector<PoReaderEntry> batch;
  std::vector<Lookup> lookups;
  std::vector<PoUnitLookup> asked;
  std::vector<std::optional<std::string>> texts;
  std::vector<Edit> edits;
  bool ended = false;
  while (!ended) {
    batch.clear();
    lookups.clear();
    asked.clear();
    while (batch.size() < kPoBatchEntries) {
      std::optional<PoReaderEntry> entry = entries_.next();
      if (!entry) {
        ended = true;
        break;
      }
      // Form 0 first, then the other forms in index order: the order in which a streaming
      // document can answer them.
      for (auto& [index, id] : entry->ids) {
        lookups.push_back({batch.size(), index});
        asked.push_back({std::move(id), nullptr, nullptr, index});
      }
      batch.push_back(std::move(*entry));
    }
    // The batch no longer grows: its entries' identities can be pointed at.
    for (std::size_t at = 0; at < asked.size(); ++at) {
      asked[at].msgctxt = &batch[lookups[at].entry].msgctxt;
      asked[at].msgid = &batch[lookups[at].entry].msgid;
    }
    texts.assign(asked.size(), std::nullopt);
    // Asked also for an empty batch: the run's last chance to stop before the commit.
    targets(asked, texts);
    edits.clear();
    for (std::size_t at = 0; at < lookups.size(); ++at) {
      if (!texts[at]) continue;
      const PoReaderEntry& entry = batch[lookups[at].entry];
      const std::uint32_t index = lookups[at].index;
      const std::string directive =
          entry.plural ? "msgstr[" + std::to_string(index) + "]" : std::string("msgstr");
      std::string line = po_directive_line(directive, *texts[at]);
      if (const auto span = entry.field_lines(index)) {
        edits.push_back({span->first, span->last, false, std::move(line)});
      } else {
        edits.push_back({entry.end_line, entry.end_line, true, std::move(line)});
      }
    }
    // By line; a line's replacement before what is inserted after it.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
      return a.first != b.first ? a.first < b.first : !a.insert && b.insert;
    });
    std::size_t next_edit = 0;
    if (!batch.empty()) copy_lines(batch.back().end_line, edits, next_edit, out);
  }
  std::size_t none = 0;
  copy_lines(std::nullopt, {}, none, out);
  out.flush();
}

}  // namespace pavix::regen
