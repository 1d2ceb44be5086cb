/*
 * Builds the PO header of a converted file in steps that share one PoHeaderEntry: the header
 * properties fill it, a unit that carries the header as text is folded in, and the defaults set
 * the encoding and language fields. A field is a key and value pair that a later write replaces,
 * so the order of the calls decides which value wins. The comment lists only grow: the first step
 * appends every line, repeats included, while folding adds a line only when the list lacks it.
 */
#include "conversion/po_header_rebuild.hpp"

#include <array>

#include "conversion/po_target_text.hpp"
#include "pavix/common/errors.hpp"
#include "po/header.hpp"
#include "tmx_xliff/vocabulary.hpp"

namespace pavix::conversion {
namespace {

using po_output::PoHeaderEntry;

// Every piece between line feeds, empty ones included ("a\n" gives "a" and "").
void append_split_lines(std::vector<std::string>& list, std::string_view value) {
  // An empty value still adds one empty piece, so a property that is present but empty leaves an
  // empty line in its list.
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = value.find('\n', start);
    if (feed == std::string_view::npos) {
      list.emplace_back(value.substr(start));
      return;
    }
    list.emplace_back(value.substr(start, feed - start));
    start = feed + 1;
  }
}

// Pairs a property name with the list it fills, so one loop serves all the kinds.
struct CommentKind {
  const char* name;
  std::vector<std::string> PoHeaderEntry::*list;
};

// Bare names: the lookups put "property." and "x_" in front as needed.
constexpr std::array<CommentKind, 4> kCommentKinds = {{
    {"po_header_translator_comments", &PoHeaderEntry::translator_comments},
    {"po_header_extracted_comments", &PoHeaderEntry::extracted_comments},
    {"po_header_flags", &PoHeaderEntry::flags},
    {"po_header_previous", &PoHeaderEntry::previous},
}};

}  // namespace

PoHeaderEntry prepare_po_header(const tmx_xliff::ReaderHeader& reader_header,
                                const po_output::TextMap& xliff_properties) {
  PoHeaderEntry header;
  const std::string* json = nullptr;
  if (auto it = reader_header.extensions.find("property.x_po_metadata_json");
      it != reader_header.extensions.end()) {
    json = &it->second;
  } else {
    // Reached only when the TMX property is absent; one that is present but empty still takes
    // precedence.
    json = po_output::map_get_either(xliff_properties, "po_metadata_json", "x_po_metadata_json");
  }
  if (json) header.fields = po::decode_po_metadata_json(*json);
  for (const CommentKind& kind : kCommentKinds) {
    const std::string name = kind.name;
    if (const std::string* value = po_output::map_get_either(
            reader_header.extensions, "property." + name, "property.x_" + name)) {
      append_split_lines(header.*kind.list, *value);
    }
  }
  for (const CommentKind& kind : kCommentKinds) {
    const std::string name = kind.name;
    // Both spellings are read here, so a file with "po_header_flags" and "x_po_header_flags" gets
    // the lines of both, the plain name's first.
    for (const std::string& key : {name, "x_" + name}) {
      if (auto it = xliff_properties.find(key); it != xliff_properties.end()) {
        append_split_lines(header.*kind.list, it->second);
      }
    }
  }
  return header;
}

void fold_gettext_header_unit(PoHeaderEntry& header, const tmx_xliff::NativeXmlRecord& record,
                              const UnitPoProperties& properties,
                              const std::optional<std::string>& target_locale) {
  const std::optional<std::string> target = select_po_target_text(record, target_locale);
  // A selected target that is empty is still used; the source stands in only when no target was
  // selected.
  const std::string& text = target ? *target : record.source;
  for (const auto& [key, value] : po_output::split_header_fields(text)) {
    po_output::pairs_set(header.fields, key, value);
  }
  // Comes after the text lines, so for a key found in both the JSON value replaces the one from
  // the text.
  if (properties.metadata_json) {
    for (const auto& [key, value] : po::decode_po_metadata_json(*properties.metadata_json)) {
      po_output::pairs_set(header.fields, key, value);
    }
  }
  auto add_all = [](std::vector<std::string>& list, const std::vector<std::string>& items) {
    for (const std::string& item : items) po_output::push_unique_string(list, item);
  };
  add_all(header.translator_comments, properties.translator_comments);
  add_all(header.extracted_comments, properties.extracted_comments);
  add_all(header.flags, properties.flags);
  add_all(header.previous, properties.previous);
}

void set_default_po_header_fields(PoHeaderEntry& header,
                                  const std::optional<std::string>& target_locale) {
  po_output::pairs_set(header.fields, "Content-Type", "text/plain; charset=UTF-8");
  po_output::pairs_set(header.fields, "Content-Transfer-Encoding", "8bit");
  if (!target_locale) return;
  // A header that names the same locale in its own spelling ("sl_SI" for "sl-SI") keeps it:
  // the locale read from the file is normalised, the catalogue's field is not.
  for (const auto& [key, value] : header.fields) {
    // Only the first "Language" field is compared. If it says "de" and the target is "sl-SI", the
    // loop ends and the call after it overwrites the value; that write stays outside the loop
    // because it may append to the list being walked.
    if (key == "Language") {
      if (tmx_xliff::locale_equals(value, *target_locale)) return;
      break;
    }
  }
  po_output::pairs_set(header.fields, "Language", *target_locale);
}

}  // namespace pavix::conversion
