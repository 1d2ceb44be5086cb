#include "regen/xml_xliff_records.hpp"

#include <algorithm>
#include <utility>

#include "inline_codes/code_elements.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/text/quoted_form.hpp"
#include "regen/xml_xliff_segments.hpp"
#include "xml_output/xml_text.hpp"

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

// A code's element or attribute name as the reader recorded it: "{href}local", a name with
// a prefix ("xml:lang", "o:x", resolved against the bindings in force where it is written),
// or a plain name.
QName markup_name(const std::string& written, const NamespaceScope& scope) {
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
  const std::size_t colon = written.find(':');
  if (colon == std::string::npos) {
    name.local = written;
  } else {
    name.prefix = written.substr(0, colon);
    name.local = written.substr(colon + 1);
    const std::string* href = name.prefix == "xml" ? nullptr : scope.href_of(name.prefix);
    if (name.prefix == "xml") {
      name.href = std::string(kXmlNamespace);
    } else if (href != nullptr && !name.prefix.empty()) {
      name.href = *href;
    } else {
      throw_error(ErrorCode::inline_code_prefix_undeclared, text::quoted_form(written));
    }
    name.has_namespace = true;
  }
  if (name.local.empty() || name.local.find_first_of(":{}") != std::string::npos)
    throw_error(ErrorCode::inline_code_not_xml_name, text::quoted_form(written));
  return name;
}

std::unique_ptr<Node> inline_placeholder(const InlineCode& code, bool container,
                                         const NamespaceScope& scope) {
  if (code.original_name.empty()) {
    auto element = Node::element(QName{"", "ph", "", false});
    element->attributes.push_back({QName{"", "id", "", false}, code.id, {}});
    return element;
  }
  // A name written as "{href}local" gets a prefix in force for its namespace, else a new
  // declaration on the element; a name with a prefix keeps it.
  auto bound = [](Node& holder, QName& name, NamespaceScope& inner) {
    if (!name.has_namespace || !name.prefix.empty()) return;
    Node declared;
    bind_namespace(declared, name.href, inner);
    name.prefix = declared.name.prefix;
    holder.namespaces.insert(holder.namespaces.end(), declared.namespaces.begin(),
                             declared.namespaces.end());
    inner.push(declared.namespaces);
  };
  NamespaceScope inner = scope;
  auto element = Node::element(markup_name(code.original_name, scope));
  bound(*element, element->name, inner);
  for (const auto& [attribute_name, value] : code.attributes) {
    QName attribute = markup_name(attribute_name, inner);
    bound(*element, attribute, inner);
    element->attributes.push_back({std::move(attribute), value, {}});
  }
  // A code element holds its markup (`<bpt>` holding "&lt;b&gt;"); the text a container
  // recorded is what it encloses, which the parts carry.
  if (!container && code.original_text.has_value() &&
      inline_codes::original_text_is_markup(code.original_name))
    append_payload_text(*element, *code.original_text);
  return element;
}

}  // namespace

namespace {

std::string written_content(const Node& element, bool with_notes = true) {
  std::string content;
  for (const auto& child : element.children) write_node(*child, content, with_notes);
  return content;
}

void fill_payload(Node& element, const std::string& text, const std::vector<InlinePart>& parts,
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
    // Only a container opens an element that the parts up to its closing code go into; a
    // code element (`bx`, `bpt`, ...) stands alone, whatever its pair.
    const bool code_element =
        inline_codes::is_code_element(inline_codes::local_element_name(code.original_name));
    if (code.kind == InlineCode::Kind::close && !code_element &&
        std::find(open_pairs.begin(), open_pairs.end(), code.pair_id) != open_pairs.end()) {
      while (!open_pairs.empty()) {
        containers.pop_back();
        const std::optional<std::string> closed = std::move(open_pairs.back());
        open_pairs.pop_back();
        if (closed == code.pair_id) break;
      }
      continue;
    }
    const bool container =
        code.kind == InlineCode::Kind::open && !code.original_name.empty() && !code_element;
    containers.back()->children.push_back(inline_placeholder(code, container, inner));
    if (container) {
      containers.push_back(containers.back()->children.back().get());
      open_pairs.push_back(code.pair_id);
    }
  }
}

}  // namespace

void check_translation_characters(std::string_view format, std::string_view key,
                                  const std::string& text, const std::vector<InlinePart>& parts) {
  const auto check = [&](std::string_view written) {
    if (xml_output::is_xml10_text(written)) return;
    xml_output::check_xml10_chars(written, std::string(format) + " unit " + text::quoted_form(key));
  };
  if (parts.empty()) check(text);
  for (const InlinePart& part : parts)
    if (!part.is_code) check(part.text);
}

bool replace_payload(Node& element, const std::string& text, const std::vector<InlinePart>& parts,
                     const NamespaceScope& scope, const std::function<void(Node&)>& finish) {
  // What the element holds as the document was read from it (comments and instructions are
  // not read): the same translation is no edit, and `finish` does not judge it.
  const std::string as_read = written_content(element, false);
  std::vector<std::unique_ptr<Node>> old = std::move(element.children);
  element.children.clear();
  fill_payload(element, text, parts, scope);
  bool same = !element.added && written_content(element) == as_read;
  if (!same && finish) {
    finish(element);
    same = !element.added && written_content(element) == as_read;
  }
  if (same) {
    element.children = std::move(old);
    return false;
  }
  element.content_replaced = true;
  return true;
}

namespace {

constexpr std::string_view kXliffNamespacePrefix = "urn:oasis:names:tc:xliff:document:";

// Whether the reader walks `element` as a pair of codes around its content (a container), or
// takes it as one code holding native code.
bool walked_as_container(const Node& element) {
  const std::string& local = element.name.local;
  if (local == "g" || local == "mrk" || local == "pc" || local == "sub") return true;
  if (element.children.empty()) return false;
  const bool foreign =
      element.name.has_namespace && !element.name.href.starts_with(kXliffNamespacePrefix);
  return foreign || !inline_codes::is_code_element(local);
}

void append_plain_text(const Node& content, std::string& out) {
  for (const auto& child : content.children) {
    if (child->kind == NodeKind::text) {
      out += child->text;
    } else if (child->kind == NodeKind::entity_reference) {
      out += '&' + child->name.local + ';';
    } else if (child->kind == NodeKind::element && walked_as_container(*child)) {
      append_plain_text(*child, out);
    }
  }
}

}  // namespace

std::string inline_plain_text(const Node& content) {
  std::string text;
  append_plain_text(content, text);
  return text;
}

std::string XliffRecords::record_label() const {
  return original_ + ": the translation of unit " + text::quoted_form(last_key_);
}

void XliffRecords::element_started(const Node& element) {
  if (element.kind != NodeKind::element) return;
  if (!std::exchange(root_seen_, true) && element.name.local == "xliff") {
    const std::string* version = element.attribute("version");
    const bool xliff2 =
        element.name.href == "urn:oasis:names:tc:xliff:document:2.0" ||
        (element.name.href != kXliffNamespace && version != nullptr && version->starts_with("2"));
    if (xliff2) throw_error(ErrorCode::xliff_regen_version_2, original_);
  }
  if (element.name.local != "file") return;
  const std::string* language = element.attribute("target-language");
  const std::string* original = element.attribute("original");
  files_.push_back({next_file_++,
                    language != nullptr ? std::optional<std::string>(*language) : std::nullopt,
                    original != nullptr ? *original : std::string()});
}

void XliffRecords::element_ended(const Node& element) {
  if (element.kind == NodeKind::element && element.name.local == "file" && !files_.empty())
    files_.pop_back();
}

bool XliffRecords::rewrite(Node& unit, const NamespaceScope& scope) {
  const std::size_t index = files_.empty() ? 0 : files_.back().index;
  const std::string* id = unit.attribute("id");
  const std::string base = id != nullptr && !id->empty() ? *id : std::to_string(index);
  const std::string key = ids_.claim(base) ? base : ids_.unique(std::to_string(index) + ":" + base);
  last_key_ = key;
  if (files_.empty()) return false;
  std::optional<std::string> locale;
  for (const auto* candidate :
       {&target_locale_, &files_.back().target_language, &document_target_locale_}) {
    if (candidate->has_value() && !(*candidate)->empty()) {
      locale = *candidate;
      break;
    }
  }
  if (!locale.has_value()) locale = document_target_locale_;
  const XliffUnitPlace place{files_.back().original, id != nullptr ? *id : std::string_view(),
                             unit.find_child("source")};
  const std::optional<XliffTranslation> translation = lookup_(key, locale, place);
  if (!translation.has_value()) return false;

  NamespaceScope inner = scope;
  inner.push(unit.namespaces);
  Node* target = unit.find_child("target");
  if (target == nullptr) {
    // In the unit's own namespace (XLIFF 1.0, 1.1 or 1.2, or none), with the prefix it has.
    QName name = unit.name;
    name.local = "target";
    auto created = Node::element(std::move(name));
    created->added = true;
    target = created.get();
    auto& children = unit.children;
    // After the source and its seg-source (a target before the seg-source breaks the
    // unit's order), on a line of its own as the source stands; else the first child.
    std::size_t position = 0;
    std::unique_ptr<Node> indent;
    for (std::size_t at = 0; at < children.size(); ++at) {
      const Node& child = *children[at];
      if (child.kind != NodeKind::element) continue;
      if (child.name.local == "seg-source" && position > 0) {
        position = at + 1;
      } else if (child.name.local == "source" && position == 0) {
        position = at + 1;
        if (at > 0 && children[at - 1]->kind == NodeKind::text &&
            children[at - 1]->text.find_first_not_of(" \t\r\n") == std::string::npos)
          indent = Node::text_node(children[at - 1]->text);
      }
    }
    if (position == 0 && !children.empty() && children[0]->kind == NodeKind::text &&
        children[0]->text.find_first_not_of(" \t\r\n") == std::string::npos)
      indent = Node::text_node(children[0]->text);
    if (indent) indent->added = true;
    const auto at = children.begin() + static_cast<std::ptrdiff_t>(position);
    if (indent && position > 0) {
      children.insert(children.insert(at, std::move(indent)) + 1, std::move(created));
    } else if (indent) {
      // The white space before the unit's first child goes before the new target too.
      children.insert(children.insert(at, std::move(created)), std::move(indent));
    } else {
      children.insert(at, std::move(created));
    }
  }
  // A new text that names none of the target's segments (the seg-source's, when the target
  // has none) keeps its one segment, or is refused when it has several.
  const TargetSegments segments = segments_of(*target, unit.find_child("seg-source"));
  check_translation_characters("XLIFF", key, translation->text, translation->parts);
  return replace_payload(*target, translation->text, translation->parts, inner, [&](Node& content) {
    if (segments.count == 0 || segment_count(content) > 0) return;
    if (segments.count > 1)
      throw_error(segments.from_seg_source ? ErrorCode::xliff_regen_source_segments_unnamed
                                           : ErrorCode::xliff_regen_segments_unnamed,
                  record_label(), segments.count);
    keep_segment(content, segments);
  });
}

}  // namespace pavix::regen::xml
