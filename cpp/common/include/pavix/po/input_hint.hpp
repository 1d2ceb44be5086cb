// What to tell a user whose PO input is not UTF-8 (the readers take UTF-8 only, and the most
// common causes are a catalogue in a legacy charset and a file that is no catalogue at all),
// or not PO at all: a file of another format the package reads is named with its reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pavix::po {

// Bytes of the start of the input the readers keep for the hint: the header entry, where a
// catalogue declares its charset, stands within them.
inline constexpr std::size_t kInputHintHeadBytes = 16384;

// A sentence to append to "PO input is not valid UTF-8: ...", judged from `head`, the first
// bytes of the input: a ZIP package (Office documents, workbooks) is named as such; a charset
// other than UTF-8 the header declares is named with the command that converts the
// catalogue; otherwise the hint is empty.
std::string not_utf8_hint(std::string_view head);

// The format a file that is no PO catalogue is written in, judged from `head` as above: its
// name and the reader that reads it.
struct OtherFormat {
  std::string_view name;    // "XLIFF", "an HTML page", "JSON", ...
  std::string_view reader;  // "pavix.parse.xliff", ...
};

// The format of a file whose first bytes are `head`, when they show one that is no PO: an XML
// document whose root element is xliff, tmx or html (an HTML doctype too), JSON, or the
// interchange format's magic line. None for anything else, a catalogue among them: no PO
// catalogue starts with "<", "{" or "@pavix".
std::optional<OtherFormat> other_format(std::string_view head);

}  // namespace pavix::po
