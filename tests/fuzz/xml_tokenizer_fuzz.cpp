// libFuzzer entry for the XML tokenizer: decodes the input (byte-order mark, declaration
// label, ICU transcoding), pulls every event and runs the character checks a reader runs on
// each (text copy, references, attribute values, namespace scope). Any crash, sanitizer
// report or exception other than the documented ones is a finding. Run by scripts/fuzz_xml.sh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pavix/common/errors.hpp"
#include "xml/byte_source.hpp"
#include "xml/characters.hpp"
#include "xml/encoding.hpp"
#include "xml/markup.hpp"
#include "xml/namespace_scope.hpp"
#include "xml/tokenizer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pavix::xml;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    DecodedInput input = decode_input(memory_source(bytes));
    Tokenizer tokenizer(std::move(input.source));
    NamespaceScope scope;
    std::string text;
    std::uint64_t last_end = 0;
    for (;;) {
      const Event& event = tokenizer.next();
      // Events tile the stream; only a leading byte-order mark is skipped.
      const bool after_mark = last_end == 0 && event.begin == 3;
      if ((event.begin != last_end && !after_mark) || event.end < event.begin) __builtin_trap();
      last_end = event.end;
      switch (event.kind) {
        case EventKind::kEndOfInput:
          return 0;
        case EventKind::kText:
          text.clear();
          (void)append_character_data(text, event.content, true);
          break;
        case EventKind::kCData:
          (void)check_character_data(event.content, false);
          break;
        case EventKind::kReference: {
          std::string reason;
          if (!event.name.empty() && event.name[0] == '#') {
            (void)parse_character_reference(event.name, reason);
          }
          break;
        }
        case EventKind::kStartTag:
        case EventKind::kEmptyTag:
          try {
            check_element_markup(event);
            scope.enter(*event.attributes);
            (void)scope.in_scope();
            if (event.kind == EventKind::kEmptyTag) scope.leave();
          } catch (const pavix::ValueError&) {
          }
          tokenizer.retain_from(event.begin, 1 << 20);
          (void)tokenizer.retained(event.begin, event.end);
          break;
        case EventKind::kEndTag:
          scope.leave();
          tokenizer.release_retained();
          break;
        default:
          (void)check_xml10_text(event.content);
          break;
      }
    }
  } catch (const pavix::ValueError&) {
  }
  return 0;
}
