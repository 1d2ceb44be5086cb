#include "regen/xml_xliff_records.hpp"

#include <algorithm>

#include "pavix/common/errors.hpp"

namespace pavix::regen::xml {

namespace {

// Character data added at the current end of `container`: to its leading text, or after its
// last child. A text set on an empty element stays, so it is written with an end tag.
void append_payload_text(Node& container, std::string_view value) {
  if (!container.children.empty() && container.children.back()->kind == NodeKind::text) {
    container.children.back()->text += value;
    return;
  }
  container.children.push_back(Node::text_node(std::string(value)));
}

// "{href}local" as a namespaced name; a plain name as it is.
QName markup_name(const std::string& written) {
  QName name;
  if (!written.empty() && written.front() == '{') {
    const std::size_t close = written.find('}');
    if (close != std::string::npos) {
      name.href = written.substr(1, close - 1);
      name.local = written.substr(close + 1);
      name.has_namespace = true;
      return name;
    }
  }
  if (written.find(':') != std::string::npos || written.find('{') != std::string::npos)
    throw ValueError("Invalid tag name '" + written + "'");
  name.local = written;
  return name;
}

std::unique_ptr<Node> inline_placeholder(const InlineCode& code, bool container,
                                         const NamespaceScope& scope) {
  if (code.original_name.empty()) {
    auto element = Node::element(markup_name("ph"));
    element->attributes.push_back({markup_name("id"), code.id});
    return element;
  }
  QName name = markup_name(code.original_name);
  auto element = Node::element(QName{});
  if (name.has_namespace) bind_namespace(*element, name.href, scope);
  element->name.local = name.local;
  NamespaceScope inner = scope;
  inner.push(element->namespaces);
  for (const auto& [attribute_name, value] : code.attributes) {
    QName attribute = markup_name(attribute_name);
    if (attribute.has_namespace) {
      Node holder;
      bind_namespace(holder, attribute.href, inner);
      attribute.prefix = holder.name.prefix;
      element->namespaces.insert(element->namespaces.end(), holder.namespaces.begin(),
                                 holder.namespaces.end());
      inner.push(holder.namespaces);
    }
    element->attributes.push_back({std::move(attribute), value});
  }
  if (!container && code.original_text.has_value())
    append_payload_text(*element, *code.original_text);
  return element;
}

}  // namespace

void replace_payload(Node& element, const std::string& text, const std::vector<InlinePart>& parts,
                     const NamespaceScope& scope) {
  element.children.clear();
  if (parts.empty()) {
    append_payload_text(element, text);
    return;
  }
  NamespaceScope inner = scope;
  inner.push(element.namespaces);
  std::vector<Node*> containers{&element};
  std::vector<std::optional<std::string>> open_pairs;
  for (const InlinePart& part : parts) {
    if (!part.is_code) {
      append_payload_text(*containers.back(), part.text);
      continue;
    }
    if (!part.code.has_value()) continue;
    const InlineCode& code = *part.code;
    if (code.kind == InlineCode::Kind::close &&
        std::find(open_pairs.begin(), open_pairs.end(), code.pair_id) != open_pairs.end()) {
      while (!open_pairs.empty()) {
        containers.pop_back();
        const std::optional<std::string> closed = std::move(open_pairs.back());
        open_pairs.pop_back();
        if (closed == code.pair_id) break;
      }
      continue;
    }
    const bool container = code.kind == InlineCode::Kind::open && !code.original_name.empty();
    containers.back()->children.push_back(inline_placeholder(code, container, inner));
    if (container) {
      containers.push_back(containers.back()->children.back().get());
      open_pairs.push_back(code.pair_id);
    }
  }
}

void XliffRecords::element_started(const Node& element) {
  if (element.kind != NodeKind::element || element.name.local != "file") return;
  const std::string* language = element.attribute("target-language");
  files_.push_back(
      {next_file_++, language != nullptr ? std::optional<std::string>(*language) : std::nullopt});
}

void XliffRecords::element_ended(const Node& element) {
  if (element.kind == NodeKind::element && element.name.local == "file" && !files_.empty())
    files_.pop_back();
}

void XliffRecords::rewrite(Node& unit, const NamespaceScope& scope) {
  const std::size_t index = files_.empty() ? 0 : files_.back().index;
  const std::string* id = unit.attribute("id");
  const std::string base = id != nullptr && !id->empty() ? *id : std::to_string(index);
  const std::string key = ids_.claim(base) ? base : ids_.unique(std::to_string(index) + ":" + base);
  if (files_.empty()) return;
  std::optional<std::string> locale;
  for (const auto* candidate :
       {&target_locale_, &files_.back().target_language, &document_target_locale_}) {
    if (candidate->has_value() && !(*candidate)->empty()) {
      locale = *candidate;
      break;
    }
  }
  if (!locale.has_value()) locale = document_target_locale_;
  const std::optional<XliffTranslation> translation = lookup_(key, locale);
  if (!translation.has_value()) return;

  NamespaceScope inner = scope;
  inner.push(unit.namespaces);
  Node* target = unit.find_child("target");
  if (target == nullptr) {
    auto created = Node::element(QName{"", "target", "", false});
    bind_namespace(*created, kXliffNamespace, inner);
    target = created.get();
    auto& children = unit.children;
    auto position = children.end();
    for (auto child = children.begin(); child != children.end(); ++child) {
      if (position == children.end() && (*child)->kind != NodeKind::text) position = child;
      if ((*child)->kind == NodeKind::element && (*child)->name.local == "source") {
        position = child + 1;
        break;
      }
    }
    children.insert(position, std::move(created));
  }
  replace_payload(*target, translation->text, translation->parts, inner);
}

}  // namespace pavix::regen::xml
