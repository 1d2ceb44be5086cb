// The element writer under every native XML output: tags, attributes and text appended to a
// buffered file in the one form all of them share. No indentation and no line break between
// elements (the caller writes the one final line feed); attributes in the order given; an
// element with text always as a start and an end tag, also for empty text.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "file_output/buffered_file.hpp"

namespace pavix::xml_output {

// One attribute; an absent value leaves the attribute out.
struct Attribute {
  std::string_view name;
  std::optional<std::string_view> value;
};

class XmlMarkup {
 public:
  explicit XmlMarkup(file_output::BufferedFile& file) : file_(file) {}

  // <?xml version="1.0" encoding="UTF-8"?>
  void declaration();
  void start(std::string_view name, std::initializer_list<Attribute> attributes = {});
  void empty(std::string_view name);  // "<name/>"
  void end(std::string_view name);
  // A start tag, the escaped text, the end tag.
  void element(std::string_view name, std::string_view text,
               std::initializer_list<Attribute> attributes = {});
  void raw(std::string_view bytes) { file_.write(bytes); }

  file_output::BufferedFile& file() { return file_; }

 private:
  void open_tag(std::string_view name, std::initializer_list<Attribute> attributes);
  file_output::BufferedFile& file_;
};

}  // namespace pavix::xml_output
