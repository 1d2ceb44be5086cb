/*
 * Reads the attributes of a header element into plain values, then walks its children once and
 * turns them into document extensions. Absent attributes read as empty text, and empty ones get no
 * extension, apart from the tool name, which has a fallback.
 */
#include "tmx/header.hpp"

#include "pavix/text/interpreter_space.hpp"

namespace pavix::tmx {

HeaderValues read_header(const xml::FragmentTree& tree, xml::FragmentTree::NodeIndex header) {
  auto attribute = [&](const char* name) {
    return std::string(tree.attribute(header, name).value_or(""));
  };
  HeaderValues values;
  std::string tool = attribute("creationtool");
  if (tool.empty()) tool = "unknown_origin";
  const std::string version = attribute("creationtoolversion");
  // Without a version the joined text ends in a space, so "unknown_origin " is stripped to
  // "unknown_origin".
  values.origin = std::string(text::strip_interpreter_space(tool + " " + version));
  values.timestamp = attribute("creationdate");
  values.extensions.emplace_back("input_format", "tmx");
  auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) set_text(values.extensions, key, value);
  };
  add("admin_locale", attribute("adminlang"));
  add("data_type", attribute("datatype"));
  add("segmentation", attribute("segtype"));
  add("translation_memory_format", attribute("o-tmf"));
  add("tool_name", tool);
  add("tool_version", version);
  values.srclang = attribute("srclang");
  if (values.srclang == "*all*") values.srclang.clear();
  values.tgtlang = attribute("tgtlang");
  for (auto child = tree.first_child(header); child != xml::FragmentTree::kNoNode;
       child = tree.next_sibling(child)) {
    const std::string_view name = tree.local_name(child);
    if (name == "prop") {
      std::string type(tree.attribute(child, "type").value_or(""));
      if (type.empty()) type = "unknown";
      // A prop is stored even when its text is empty. Types that normalize alike, such as "x-a"
      // and "X_A", share one key, and the later value wins in the earlier place.
      set_text(values.extensions, "property." + normalize_key(type), std::string(tree.text(child)));
    } else if (!tree.text(child).empty()) {
      set_text(values.extensions, "property." + normalize_key(name), std::string(tree.text(child)));
    }
  }
  return values;
}

}  // namespace pavix::tmx
