#include "regen/xml_xliff_segments.hpp"

#include <algorithm>
#include <deque>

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

// A code element by what it is: its name and its attributes, as the new content rebuilds it.
std::string code_key(const Node& element) {
  std::string key = element.name.local;
  for (const Attribute& attribute : element.attributes) {
    key += '\n';
    key += attribute.name.local;
    key += '=';
    key += attribute.value;
  }
  return key;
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

// The first segment marker in the content of `element` whose "mid" is `mid` (any marker when
// `mid` is null), with the element holding it and its position there.
struct Located {
  const Node* parent = nullptr;
  std::size_t index = 0;
};

Located locate_marker(const Node& element, const std::string* mid) {
  for (std::size_t at = 0; at < element.children.size(); ++at) {
    const Node& child = *element.children[at];
    if (child.kind != NodeKind::element) continue;
    if (is_segment_marker(child)) {
      const std::string* own = child.attribute("mid");
      if (mid == nullptr || (own != nullptr && *own == *mid)) return {&element, at};
      continue;
    }
    const Located inner = locate_marker(child, mid);
    if (inner.parent != nullptr) return inner;
  }
  return {};
}

// The codes beside the marker at `where`: the elements before it and after it in its parent
// that are not segments themselves.
void outside_codes(const Located& where, TargetSegments& found) {
  const auto& children = where.parent->children;
  for (std::size_t at = 0; at < children.size(); ++at) {
    const Node& child = *children[at];
    if (at == where.index || child.kind != NodeKind::element || is_segment_marker(child)) continue;
    (at < where.index ? found.before : found.after).push_back(code_key(child));
  }
}

// Takes one `key` out of `keys`; false when it is not there.
bool take(std::vector<std::string>& keys, const std::string& key) {
  const auto found = std::find(keys.begin(), keys.end(), key);
  if (found == keys.end()) return false;
  keys.erase(found);
  return true;
}

}  // namespace

TargetSegments segments_of(const Node& target, const Node* seg_source) {
  TargetSegments found;
  std::vector<std::pair<std::string, std::string>> path;
  collect(target, path, found);
  if (found.count == 0 && seg_source != nullptr) {
    // An empty or new target has no segments of its own: the unit's are the seg-source's.
    collect(*seg_source, path, found);
    found.from_seg_source = found.count > 0;
  }
  if (found.count != 1) return found;
  // The source's segment decides which codes are its own; without one, the target's.
  Located where;
  if (seg_source != nullptr) {
    const std::string* mid = found.marker->attribute("mid");
    if (mid != nullptr || segment_count(*seg_source) == 1) where = locate_marker(*seg_source, mid);
  }
  if (where.parent == nullptr) where = locate_marker(target, nullptr);
  if (where.parent != nullptr) outside_codes(where, found);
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
  std::deque<std::unique_ptr<Node>> content(std::make_move_iterator(holder->children.begin()),
                                            std::make_move_iterator(holder->children.end()));
  holder->children.clear();
  // The codes outside the source's segment that the new content has before (after) all its
  // other codes stay before (after) the marker; text met on the way goes into the segment.
  std::vector<std::unique_ptr<Node>> before, after, leading_text, trailing_text;
  std::vector<std::string> before_keys = segments.before;
  std::vector<std::string> after_keys = segments.after;
  while (!content.empty()) {
    Node& node = *content.front();
    if (node.kind == NodeKind::element && take(before_keys, code_key(node))) {
      before.push_back(std::move(content.front()));
    } else if (node.kind == NodeKind::text) {
      leading_text.push_back(std::move(content.front()));
    } else {
      break;
    }
    content.pop_front();
  }
  while (!content.empty()) {
    Node& node = *content.back();
    if (node.kind == NodeKind::element && take(after_keys, code_key(node))) {
      after.insert(after.begin(), std::move(content.back()));
    } else if (node.kind == NodeKind::text) {
      trailing_text.insert(trailing_text.begin(), std::move(content.back()));
    } else {
      break;
    }
    content.pop_back();
  }
  auto marker = Node::element(segments.marker->name);
  marker->namespaces = segments.marker->namespaces;
  marker->attributes = segments.marker->attributes;
  for (auto& node : leading_text) marker->children.push_back(std::move(node));
  for (auto& node : content) marker->children.push_back(std::move(node));
  for (auto& node : trailing_text) marker->children.push_back(std::move(node));
  for (auto& node : before) holder->children.push_back(std::move(node));
  holder->children.push_back(std::move(marker));
  for (auto& node : after) holder->children.push_back(std::move(node));
}

}  // namespace pavix::regen::xml
