/*
 * Turns catalogue records into PO text in a buffered file. The helpers append to a plain string,
 * so an entry can go straight into the file's buffer or first into a scratch string that is
 * rewritten as obsolete lines. The public writers then let the file drain. The header has to be
 * written before the entries, since PO readers take the entry with an empty msgid for it.
 */
#include "po_output/catalogue_writer.hpp"

#include "po_output/po_text.hpp"

namespace pavix::po_output {
namespace {

void keyword_line(std::string& out, std::string_view keyword, std::string_view text) {
  out.append(keyword).append(" \"");
  append_escaped_po_string(out, text);
  out.append("\"\n");
}

void flag_line(std::string& out, const std::vector<std::string>& flags) {
  if (flags.empty()) return;
  out.append("#, ");
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(flags[i]);
  }
  out.push_back('\n');
}

void append_comment_lines(std::string& out, std::string_view prefix,
                          const std::vector<std::string>& comments) {
  for (const std::string& comment : comments) {
    std::size_t start = 0;
    // The loop ends only after a piece with no line feed behind it, so an empty comment still
    // gives one line and "a\n" gives two, the second with an empty text.
    while (true) {
      const std::size_t end = comment.find('\n', start);
      out.append(prefix).push_back(' ');
      out.append(comment, start, end == std::string::npos ? std::string::npos : end - start);
      out.push_back('\n');
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

void append_entry(std::string& out, const PoEntry& entry) {
  append_comment_lines(out, "#", entry.translator_comments);
  append_comment_lines(out, "#.", entry.extracted_comments);
  if (!entry.references.empty())
    out.append("#: ").append(join_string_list(entry.references)).push_back('\n');
  flag_line(out, entry.flags);
  append_comment_lines(out, "#|", entry.previous);
  if (entry.msgctxt) keyword_line(out, "msgctxt", *entry.msgctxt);
  keyword_line(out, "msgid", entry.msgid);
  // The plural source alone decides the form: while it is empty, plural_forms is not written, even
  // if filled.
  if (!entry.msgid_plural.empty()) {
    keyword_line(out, "msgid_plural", entry.msgid_plural);
    for (const auto& [index, text] : entry.plural_forms) {
      keyword_line(out, "msgstr[" + std::to_string(index) + "]", text);
    }
  } else {
    keyword_line(out, "msgstr", entry.msgstr);
  }
}

// An obsolete entry is its active text with "#~ " before every line that is not a comment;
// its previous lines become "#~|" lines, since msgfmt refuses a "#|" line before "#~" ones.
void append_obsolete_entry(std::string& out, const PoEntry& entry) {
  std::string active;
  append_entry(active, entry);
  std::size_t start = 0;
  while (start < active.size()) {
    const std::size_t end = active.find('\n', start);
    // Needs no check for npos, because append_entry ends each line with a line feed.
    const std::string_view line(active.data() + start, end - start);
    if (line.starts_with("#|")) {
      out.append("#~");
      // Skips the "#" already replaced by "#~": "#| msgid" is written as "#~| msgid".
      ++start;
    } else if (!line.empty() && line.front() != '#') {
      out.append("#~ ");
    }
    out.append(active, start, end + 1 - start);
    start = end + 1;
  }
}

}  // namespace

void write_po_comment_lines(file_output::BufferedFile& file, std::string_view prefix,
                            const std::vector<std::string>& comments) {
  append_comment_lines(file.buffer(), prefix, comments);
  file.drain_if_full();
}

void write_po_header(file_output::BufferedFile& file, const PoHeaderEntry& header) {
  write_po_comment_lines(file, "#", header.translator_comments);
  write_po_comment_lines(file, "#.", header.extracted_comments);
  // This reference is used again after the previous lines are written, so the buffer must stay the
  // same string across a drain.
  std::string& out = file.buffer();
  flag_line(out, header.flags);
  write_po_comment_lines(file, "#|", header.previous);
  // The empty msgstr is continued by the quoted field lines below, which PO readers join into one
  // string.
  out.append("msgid \"\"\nmsgstr \"\"\n");
  for (const auto& [key, value] : header.fields) {
    out.push_back('"');
    append_escaped_po_string(out, key);
    out.append(": ");
    append_escaped_po_string(out, value);
    // Writes a backslash and an "n" inside the quotes, then the closing quote and a real line
    // feed.
    out.append("\\n\"\n");
  }
  out.push_back('\n');
  file.drain_if_full();
}

void append_po_entry_text(std::string& out, const PoEntry& entry) {
  if (entry.obsolete) {
    append_obsolete_entry(out, entry);
  } else {
    append_entry(out, entry);
  }
  out.push_back('\n');
}

void write_po_entry(file_output::BufferedFile& file, const PoEntry& entry) {
  append_po_entry_text(file.buffer(), entry);
  // Runs only between entries, so the buffer holds each entry whole.
  file.drain_if_full();
}

}  // namespace pavix::po_output
