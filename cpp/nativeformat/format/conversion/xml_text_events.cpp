/*
 * Checks one character-data event and, when a sink is given, adds its text there. References are
 * resolved before they are checked, while text and CDATA share one path that turns the tokenizer
 * layer's fault kinds into errors.
 */
#include "conversion/xml_text_events.hpp"

#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "xml/characters.hpp"
#include "xml/errors.hpp"
#include "xml/limits.hpp"
#include "xml/references.hpp"
#include "xml_output/xml_text.hpp"

namespace pavix::conversion {
namespace {

// Runs after the append, so a sink can pass the limit by one piece before the error. A text of
// exactly kMaxTextBytes is accepted.
void check_size(const std::string& sink) {
  if (sink.size() > xml::kMaxTextBytes) {
    throw_error(ErrorCode::xml_text_too_long, xml::kMaxTextBytes);
  }
}

// Text and CDATA: a fault in gathered text is reported; outside a field only what stops the
// text from being read at all (bad UTF-8, "]]>" in text) is.
void take_character_data(const xml::Event& event, std::string* sink, const char* what,
                         const char* field, bool is_text) {
  const xml::TextFault fault = sink ? xml::append_character_data(*sink, event.content, is_text)
                                    : xml::check_character_data(event.content, is_text);
  switch (fault.kind) {
    case xml::TextFault::kNone:
      break;
    case xml::TextFault::kInvalidUtf8:
      throw_error(ErrorCode::xml_undecodable, what, xml::utf8_fault_reason(event.content, fault));
    case xml::TextFault::kCdataEnd:
      // The fault's offset counts from the start of the event's content: an event beginning at 100
      // with a fault at 7 is reported at 107.
      throw xml::SyntaxError("the sequence ']]>' is not permitted in text",
                             event.begin + fault.offset);
    case xml::TextFault::kForbiddenCharacter:
      if (sink) xml_output::check_xml10_chars(event.content, field);
      break;
  }
  if (sink) check_size(*sink);
}

}  // namespace

void take_text_event(const xml::Event& event, std::string* sink, const TextEventLabels& labels) {
  if (event.kind == xml::EventKind::kReference) {
    // Resolved before the sink is looked at, so a reference that cannot be resolved is an error
    // outside a gathered field too.
    const std::string text = xml::resolve_entity_reference(event.name);
    if (sink) {
      xml_output::check_xml10_chars(text, labels.field);
      sink->append(text);
      check_size(*sink);
    }
    return;
  }
  take_character_data(event, sink, event.kind == xml::EventKind::kText ? labels.text : labels.cdata,
                      labels.field, event.kind == xml::EventKind::kText);
}

}  // namespace pavix::conversion
