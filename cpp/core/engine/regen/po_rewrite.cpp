#include "regen/po_rewrite.hpp"

#include <algorithm>
#include <utility>

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/text/utf8.hpp"
#include "po/unicode_text.hpp"
#include "po_output/entry_msgfmt_check.hpp"
#include "regen/descriptor_output.hpp"
#include "regen/limits.hpp"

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

std::string_view line_end_of(std::string_view raw) {
  if (raw.ends_with("\r\n")) return "\r\n";
  if (raw.ends_with("\n")) return "\n";
  if (raw.ends_with("\r")) return "\r";
  return {};
}

constexpr std::size_t kWrapColumns = 79;

std::size_t columns(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// The quoted strings of one piece (a run ending after "\n", or the rest), each at most
// kWrapColumns wide with its quotes where a space allows the break.
void wrap_piece(std::string_view piece, std::vector<std::string>& strings) {
  std::string quoted;
  append_po_quoted(quoted, piece);
  std::string_view rest = std::string_view(quoted).substr(1, quoted.size() - 2);
  while (columns(rest) + 2 > kWrapColumns) {
    // The last space that still fits, else the first one at all.
    std::size_t cut = std::string_view::npos;
    std::size_t width = 0;
    for (std::size_t at = 0; at < rest.size(); ++at) {
      width += (static_cast<unsigned char>(rest[at]) & 0xC0) != 0x80;
      if (rest[at] != ' ') continue;
      if (width + 2 <= kWrapColumns || cut == std::string_view::npos) cut = at + 1;
      if (width + 2 > kWrapColumns) break;
    }
    if (cut == std::string_view::npos || cut == rest.size()) break;
    strings.push_back('"' + std::string(rest.substr(0, cut)) + '"');
    rest.remove_prefix(cut);
  }
  strings.push_back('"' + std::string(rest) + '"');
}

// What msgfmt compiles of an entry: its identity, translations and whether it is fuzzy.
po_output::PoEntry as_msgfmt_reads(const PoReaderEntry& read) {
  po_output::PoEntry entry;
  entry.msgctxt = read.msgctxt;
  entry.msgid = read.msgid;
  entry.msgid_plural = read.msgid_plural;
  entry.msgstr = read.msgstr;
  entry.plural_forms = read.plural_forms;
  if (read.fuzzy) entry.flags.emplace_back("fuzzy");
  return entry;
}

}  // namespace

std::string po_directive_line(std::string_view directive, std::string_view text) {
  std::string line(directive);
  line += ' ';
  append_po_quoted(line, text);
  line += '\n';
  return line;
}

std::string po_directive_lines(std::string_view directive, std::string_view text, bool wrapped,
                               std::string_view line_end) {
  std::string single(directive);
  single += ' ';
  append_po_quoted(single, text);
  const std::size_t newline = text.find('\n');
  const bool one_piece = newline == std::string_view::npos || newline + 1 == text.size();
  if (!wrapped || (one_piece && columns(single) <= kWrapColumns)) {
    single += line_end;
    return single;
  }
  std::vector<std::string> strings;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    wrap_piece(rest.substr(0, length), strings);
    rest.remove_prefix(length);
  }
  std::string lines(directive);
  lines += " \"\"";
  lines += line_end;
  for (const std::string& each : strings) {
    lines += each;
    lines += line_end;
  }
  return lines;
}

PoRegeneration::PoRegeneration(const std::string& original, std::size_t max_entry_characters)
    : path_(original),
      max_entry_characters_(max_entry_characters),
      // The readers let through every line and entry the count of characters accepts.
      lines_(io::open_file_source(original), original,
             kMaxUtf8CharacterBytes * max_entry_characters),
      entries_(original,
               po::PoReadLimits{.line_content = kMaxUtf8CharacterBytes * max_entry_characters,
                                .entry_raw_input = kMaxUtf8CharacterBytes * max_entry_characters}) {
}

bool PoRegeneration::next_line() {
  if (!lines_.next()) return false;
  // An entry is the run of non-blank lines between blank lines.
  if (po::trim_start(lines_.line()).empty()) {
    entry_characters_ = 0;
  } else {
    entry_characters_ += text::code_point_count(lines_.raw_line());
    if (entry_characters_ > max_entry_characters_) throw_error(ErrorCode::po_entry_too_large);
  }
  return true;
}

void PoRegeneration::observe_copied(std::string_view raw_line) {
  const std::string_view end = line_end_of(raw_line);
  if (!end.empty()) line_end_ = end;
  // gettext never writes a string line wider than its width unless told not to wrap.
  const std::string_view line = raw_line.substr(0, raw_line.size() - end.size());
  if ((line.starts_with("msg") || line.starts_with('"')) && columns(line) > kWrapColumns)
    unwrapped_ = true;
}

std::string PoRegeneration::edited_lines(const Edit& edit, std::string_view first_raw_line) const {
  std::string_view end = line_end_of(first_raw_line);
  const std::size_t width = columns(first_raw_line.substr(0, first_raw_line.size() - end.size()));
  if (end.empty()) end = line_end_;
  if (edit.insert) return po_directive_lines(edit.directive, edit.text, !unwrapped_, end);
  // A field of several lines stays so; one on one line is wrapped as the catalogue is.
  const bool wrapped = edit.last > edit.first || (!unwrapped_ && width <= kWrapColumns);
  return po_directive_lines(edit.directive, edit.text, wrapped, end);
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
      throw_error(ErrorCode::po_file_ended_early, lines_.location(lines_.line_number()));
    }
    const std::uint64_t number = lines_.line_number();
    if (next_edit < edits.size() && !edits[next_edit].insert && edits[next_edit].first == number) {
      const Edit& edit = edits[next_edit++];
      put(edited_lines(edit, lines_.raw_line()));
      while (lines_.line_number() < edit.last) {
        if (!next_line())
          throw_error(ErrorCode::po_file_ended_early, lines_.location(lines_.line_number()));
      }
    } else {
      observe_copied(lines_.raw_line());
      put(lines_.raw_line());
    }
    while (next_edit < edits.size() && edits[next_edit].insert &&
           edits[next_edit].first == lines_.line_number()) {
      if (!output_ends_line_) put(line_end_);  // the last line of a file without a line end
      put(edited_lines(edits[next_edit++], {}));
    }
  }
}

void PoRegeneration::write(int output, const PoBatchTargets& targets,
                           std::string_view output_name) {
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
  po_output::MsgfmtRefusals refusals;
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
    std::optional<po_output::PoEntry> edited;  // the entry with its translations so far
    std::size_t edited_entry = batch.size();
    for (std::size_t at = 0; at < lookups.size(); ++at) {
      if (!texts[at]) continue;
      const PoReaderEntry& entry = batch[lookups[at].entry];
      const std::uint32_t index = lookups[at].index;
      // The same translation changes nothing: the lines stay as they are.
      const std::string* now = entry.field_text(index);
      if (now != nullptr && *now == *texts[at]) continue;
      if (edited_entry != lookups[at].entry) {
        edited = as_msgfmt_reads(entry);
        edited_entry = lookups[at].entry;
      }
      (entry.plural ? edited->plural_forms[index] : edited->msgstr) = *texts[at];
      refusals.check(*edited, asked[at].id);
      std::string directive =
          entry.plural ? "msgstr[" + std::to_string(index) + "]" : std::string("msgstr");
      if (const auto span = entry.field_lines(index)) {
        edits.push_back(
            {span->first, span->last, false, std::move(directive), std::move(*texts[at])});
      } else {
        edits.push_back(
            {entry.end_line, entry.end_line, true, std::move(directive), std::move(*texts[at])});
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
  // Every translation has been judged now: the output is given up if msgfmt would refuse any.
  refusals.throw_if_any(output_name);
  out.flush();
}

}  // namespace pavix::regen
