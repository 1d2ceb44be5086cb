// libxml2's HTML push parser remembers how far it has looked for the end of a start tag, but
// not whether it stopped inside a quoted attribute value: when a chunk ends there, the next
// chunk is scanned with the quotes inverted, no tag end is ever found again and the rest of
// the page is parsed only when the input ends (with every unit of it held at once). Both
// passes over a page (the reader's and the exporter's) make it look again from the start of
// the pending markup when more input is waiting than any tag of a page needs.
#pragma once

#include <libxml/HTMLparser.h>

namespace pavix::html {

inline constexpr long kStalledInputBytes = 65536;

inline void rescan_pending_markup(htmlParserCtxtPtr parser) {
  const xmlParserInputPtr input = parser->input;
  if (input && input->cur && input->end - input->cur >= kStalledInputBytes) parser->checkIndex = 0;
}

}  // namespace pavix::html
