/*
 * Appends tags, attributes and text straight into the file's own buffer, so no string is built per
 * element. A public call that adds an element or a tag drains the buffer only after its markup is
 * complete, while open_tag leaves that to its caller. Attribute values and element text are
 * escaped on the way; names go out as given.
 */
#include "xml_output/xml_markup.hpp"

#include "xml_output/xml_text.hpp"

namespace pavix::xml_output {

void XmlMarkup::declaration() {
  file_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void XmlMarkup::open_tag(std::string_view name, std::initializer_list<Attribute> attributes) {
  std::string& out = file_.buffer();
  out.push_back('<');
  out.append(name);
  for (const Attribute& attribute : attributes) {
    // Only an absent value skips the attribute; an empty string still gives name="".
    if (!attribute.value) continue;
    out.push_back(' ');
    out.append(attribute.name).append("=\"");
    append_escaped_attribute(out, *attribute.value);
    out.push_back('"');
  }
  out.push_back('>');
}

void XmlMarkup::start(std::string_view name, std::initializer_list<Attribute> attributes) {
  open_tag(name, attributes);
  file_.drain_if_full();
}

void XmlMarkup::empty(std::string_view name) {
  std::string& out = file_.buffer();
  out.push_back('<');
  out.append(name).append("/>");
  file_.drain_if_full();
}

void XmlMarkup::end(std::string_view name) {
  std::string& out = file_.buffer();
  out.append("</").append(name).push_back('>');
  file_.drain_if_full();
}

void XmlMarkup::element(std::string_view name, std::string_view text,
                        std::initializer_list<Attribute> attributes) {
  open_tag(name, attributes);
  std::string& out = file_.buffer();
  append_escaped_text(out, text);
  out.append("</").append(name).push_back('>');
  file_.drain_if_full();
}

}  // namespace pavix::xml_output
