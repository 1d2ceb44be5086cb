// Test-only tool: reads one PO file with the native engine and prints what it read as JSON
// lines, so the Python tests can compare it with polib on real catalogues.
//   pavix_po_dump FILE          first line {"header": [[name, value], ...]}, then one object
//                               per entry in file order (obsolete ones included)
//   pavix_po_dump --units FILE  one line {"units": N} after mapping every entry to units
// A reading failure prints the engine's message on stderr and exits with status 1.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "po/literal.hpp"
#include "po/source.hpp"
#include "po/unit_mapping.hpp"

namespace {

using namespace pavix::po;

std::string json(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

template <class List, class Render>
std::string json_list(const List& items, Render render) {
  std::string out = "[";
  for (const auto& item : items) out += (out.size() > 1 ? "," : "") + render(item);
  return out + "]";
}

std::string entry_json(const NativePoEntry& e) {
  auto text = [](const std::string& s) { return json(s); };
  std::string forms = "{";
  for (const auto& [index, form] : e.plural_forms)
    forms += (forms.size() > 1 ? "," : "") + json(std::to_string(index)) + ":" + json(form);
  forms += "}";
  return "{\"msgctxt\":" + (e.msgctxt ? json(*e.msgctxt) : std::string("null")) +
         ",\"msgid\":" + json(e.msgid) + ",\"msgid_plural\":" + json(e.msgid_plural) +
         ",\"msgstr\":" + json(e.msgstr) + ",\"msgstr_plural\":" + forms +
         ",\"flags\":" + json_list(e.flags, text) +
         ",\"occurrences\":" +
         json_list(e.references,
                   [](const PoReference& r) { return "[" + json(r.path) + "," + json(r.line) + "]"; }) +
         ",\"translator_comments\":" + json_list(e.translator_comments, text) +
         ",\"extracted_comments\":" + json_list(e.extracted_comments, text) +
         ",\"previous\":" + json_list(e.previous, text) +
         ",\"obsolete\":" + (e.obsolete ? "true" : "false") + "}";
}

}  // namespace

int main(int argc, char** argv) {
  const bool units = argc == 3 && std::string_view(argv[1]) == "--units";
  if (argc != 2 && !units) {
    std::cerr << "usage: pavix_po_dump [--units] FILE\n";
    return 2;
  }
  try {
    auto source = open_po_source(argv[argc - 1], std::nullopt, std::nullopt, PoMode::auto_detect);
    if (units) {
      PoUnitMapper mapper(*source);
      std::size_t count = 0;
      for (;;) {
        PoBatch batch = mapper.read_po_entry(2048);
        if (batch.error) std::rethrow_exception(batch.error);
        count += batch.units.size();
        if (batch.exhausted) break;
      }
      std::cout << "{\"units\":" << count << "}\n";
      return 0;
    }
    std::cout << "{\"header\":"
              << json_list(source->header.fields,
                           [](const TextPair& p) {
                             return "[" + json(p.first) + "," + json(p.second) + "]";
                           })
              << "}\n";
    while (auto entry = source->next_entry()) std::cout << entry_json(*entry) << '\n';
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
