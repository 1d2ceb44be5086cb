#include "regen/xml_xliff_segments.hpp"

namespace pavix::regen::xml {

namespace {

bool is_segment_marker(const Node& node) {
  if (node.kind != NodeKind::element || node.name.local != "mrk") return false;
  const std::string* type = node.attribute("mtype");
  return type != nullptr && *type == "seg";
}

std::string id_of(const Node& element) {
  const std::string* id = element.attribute("id");
  return id != nullptr ? *id : std::string();
}

// Walks the content of `element`, counting markers; the first one found is copied into
// `found` with the chain of elements above it in `path`.
void collect(const Node& element, std::vector<std::pair<std::string, std::string>>& path,
             TargetSegments& found) {
  for (const auto& child : element.children) {
    if (child->kind != NodeKind::element) continue;
    if (is_segment_marker(*child)) {
      if (found.count++ == 0) {
        found.marker = Node::element(child->name);
        found.marker->namespaces = child->namespaces;
        found.marker->attributes = child->attributes;
        found.wrappers = path;
      }
      continue;
    }
    path.emplace_back(child->name.local, id_of(*child));
    collect(*child, path, found);
    path.pop_back();
  }
}

}  // namespace

TargetSegments segments_of(const Node& target) {
  TargetSegments found;
  std::vector<std::pair<std::string, std::string>> path;
  collect(target, path, found);
  return found;
}

std::size_t segment_count(const Node& element) {
  std::size_t count = 0;
  for (const auto& child : element.children) {
    if (child->kind != NodeKind::element) continue;
    count += is_segment_marker(*child) ? 1 : segment_count(*child);
  }
  return count;
}

void keep_segment(Node& target, const TargetSegments& segments) {
  Node* holder = &target;
  for (const auto& [local, id] : segments.wrappers) {
    if (holder->children.size() != 1) break;
    Node& only = *holder->children.front();
    if (only.kind != NodeKind::element || only.name.local != local || id_of(only) != id) break;
    holder = &only;
  }
  auto marker = Node::element(segments.marker->name);
  marker->namespaces = segments.marker->namespaces;
  marker->attributes = segments.marker->attributes;
  marker->children = std::move(holder->children);
  holder->children.clear();
  holder->children.push_back(std::move(marker));
}

}  // namespace pavix::regen::xml
