/*
 * Pulls tokenizer events from the start of an XLIFF file and gathers the text of its prop elements
 * into a map. One optional OpenProperty is the state kept between events: a start tag fills it,
 * text events append to it, and the end tag moves it into the map. The scan ends at the first unit
 * or at the end of input, whichever comes first.
 */
#include "conversion/xliff_header_scan.hpp"

#include <optional>

#include "conversion/xml_text_events.hpp"
#include "xml/byte_source.hpp"
#include "xml/encoding.hpp"
#include "xml/markup.hpp"
#include "xml/tokenizer.hpp"

namespace pavix::conversion {
namespace {

struct OpenProperty {
  std::string name;
  std::string text;
};

}  // namespace

po_output::TextMap scan_xliff_header_properties(const std::string& path) {
  po_output::TextMap properties;
  xml::DecodedInput input = xml::decode_input(xml::open_file_source(path));
  xml::Tokenizer tokenizer(std::move(input.source));
  const TextEventLabels labels{"XLIFF header text", "XLIFF header CDATA", "interchange PO field"};
  std::optional<OpenProperty> open;
  while (true) {
    const xml::Event& event = tokenizer.next();
    switch (event.kind) {
      case xml::EventKind::kStartTag: {
        const std::string_view local = xml::local_name(event.name);
        // Leaving here keeps the cost tied to the head of the file, not to its number of units.
        if (local == "trans-unit" || local == "unit" || local == "segment") return properties;
        if (local == "prop" && !open) {
          std::optional<std::string> name = xml::decode_attribute(*event.attributes, "prop-type");
          if (!name) name = xml::decode_attribute(*event.attributes, "type");
          open = OpenProperty{name.value_or(""), {}};
        }
        break;
      }
      case xml::EventKind::kEndTag:
        if (open && xml::local_name(event.name) == "prop") {
          properties.insert_or_assign(po_output::normalize_prop_key(open->name),
                                      std::move(open->text));
          open.reset();
        }
        break;
      case xml::EventKind::kText:
      case xml::EventKind::kCData:
      case xml::EventKind::kReference:
        // Outside a prop the sink is null, so the text is still checked but not kept.
        take_text_event(event, open ? &open->text : nullptr, labels);
        break;
      case xml::EventKind::kEndOfInput:
        return properties;
      default:
        break;  // empty elements, comments, processing instructions, declarations, doctype
    }
  }
}

}  // namespace pavix::conversion
