/*
 * Turns a catalogue entry into a flat run of bytes and rebuilds it. No field carries a tag or a
 * name: a value is known only by its position, so encode_po_entry and decode_po_entry must handle
 * the same fields in the same order under the same presence bits, and a change to one needs the
 * matching change to the other. Texts and lists are preceded by their length, so a text may hold
 * any byte. The decoder consumes its view from the front and needs a complete encoding, since it
 * does not test for the end before it reads.
 */
#include "po_output/entry_encoding.hpp"

#include <cstdint>
#include <vector>

namespace pavix::po_output {
namespace {

// Seven bits a byte, lowest first, the high bit set while more follow: 300 becomes 0xAC 0x02, and
// 0 still takes one byte.
void put_number(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void put_text(std::string& out, std::string_view text) {
  put_number(out, text.size());
  out.append(text);
}

void put_list(std::string& out, const std::vector<std::string>& list) {
  put_number(out, list.size());
  for (const std::string& text : list) put_text(out, text);
}

class Decoder {
 public:
  explicit Decoder(std::string_view encoding) : rest_(encoding) {}
  // Undoes put_number: 0xAC 0x02 gives 0x2C plus 2 << 7, which is 44 + 256 = 300.
  std::uint64_t number() {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(rest_.front());
      rest_.remove_prefix(1);
      value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
      if (byte < 0x80) return value;
    }
  }
  std::string text() {
    const auto length = static_cast<std::size_t>(number());
    // Copied out, so the entry does not depend on the encoding's buffer afterwards.
    std::string value(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return value;
  }
  std::vector<std::string> list() {
    std::vector<std::string> values(static_cast<std::size_t>(number()));
    for (std::string& value : values) value = text();
    return values;
  }

 private:
  std::string_view rest_;
};

}  // namespace

void encode_po_entry(std::string& out, const PoEntry& entry) {
  // The presence bits come first because they tell the decoder which optional texts follow. They
  // also keep an empty msgctxt apart from none. An entry with a context and a plural rule that is
  // not obsolete gets 1 | 4 = 5.
  put_number(out, (entry.msgctxt ? 1 : 0) | (entry.obsolete ? 2 : 0) | (entry.plural_rule ? 4 : 0));
  if (entry.msgctxt) put_text(out, *entry.msgctxt);
  if (entry.plural_rule) put_text(out, *entry.plural_rule);
  put_text(out, entry.msgid);
  put_text(out, entry.msgid_plural);
  put_text(out, entry.msgstr);
  put_number(out, entry.plural_forms.size());
  for (const auto& [index, text] : entry.plural_forms) {
    put_number(out, index);
    put_text(out, text);
  }
  put_number(out, entry.form_rows.size());
  for (const PoFormRow& row : entry.form_rows) {
    // One bit for each optional number, and 8 for made_entry, which has no value of its own. A row
    // with an explicit index and a suffix index that made the entry gets 1 | 4 | 8 = 13, and two
    // numbers follow.
    put_number(out, (row.explicit_index ? 1 : 0) | (row.category ? 2 : 0) |
                        (row.suffix_index ? 4 : 0) | (row.made_entry ? 8 : 0));
    if (row.explicit_index) put_number(out, *row.explicit_index);
    if (row.category) put_number(out, *row.category);
    if (row.suffix_index) put_number(out, *row.suffix_index);
    put_text(out, row.target);
    put_text(out, row.unit_id);
  }
  put_number(out, entry.unit_ids.size());
  for (const auto& [index, id] : entry.unit_ids) {
    put_number(out, index);
    put_text(out, id);
  }
  put_list(out, entry.translator_comments);
  put_list(out, entry.extracted_comments);
  put_number(out, entry.references.size());
  for (const PoReference& reference : entry.references) {
    put_text(out, reference.path);
    put_text(out, reference.line);
  }
  put_list(out, entry.flags);
  put_list(out, entry.previous);
}

PoEntry decode_po_entry(std::string_view encoding) {
  Decoder in(encoding);
  PoEntry entry;
  const std::uint64_t marks = in.number();
  if (marks & 1) entry.msgctxt = in.text();
  entry.obsolete = (marks & 2) != 0;
  if (marks & 4) entry.plural_rule = in.text();
  entry.msgid = in.text();
  entry.msgid_plural = in.text();
  entry.msgstr = in.text();
  for (std::uint64_t forms = in.number(); forms > 0; --forms) {
    // Read in a statement of its own: as two arguments of one call, number() and text() could run
    // in either order.
    const auto index = static_cast<std::uint32_t>(in.number());
    // The encoder walked the map in ascending order, so the end is the right hint for each form.
    entry.plural_forms.emplace_hint(entry.plural_forms.end(), index, in.text());
  }
  entry.form_rows.resize(static_cast<std::size_t>(in.number()));
  for (PoFormRow& row : entry.form_rows) {
    const std::uint64_t present = in.number();
    if (present & 1) row.explicit_index = static_cast<std::uint32_t>(in.number());
    if (present & 2) row.category = static_cast<std::uint8_t>(in.number());
    if (present & 4) row.suffix_index = static_cast<std::uint32_t>(in.number());
    row.made_entry = (present & 8) != 0;
    row.target = in.text();
    row.unit_id = in.text();
  }
  for (std::uint64_t ids = in.number(); ids > 0; --ids) {
    const auto index = static_cast<std::uint32_t>(in.number());
    entry.unit_ids.emplace_hint(entry.unit_ids.end(), index, in.text());
  }
  entry.translator_comments = in.list();
  entry.extracted_comments = in.list();
  entry.references.resize(static_cast<std::size_t>(in.number()));
  for (PoReference& reference : entry.references) {
    reference.path = in.text();
    reference.line = in.text();
  }
  entry.flags = in.list();
  entry.previous = in.list();
  return entry;
}

}  // namespace pavix::po_output
