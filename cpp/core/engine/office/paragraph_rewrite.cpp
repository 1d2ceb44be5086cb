#include "office/paragraph_rewrite.hpp"

#include <new>
#include <unordered_set>

#include "office/drawing_content.hpp"

namespace pavix::office {
namespace {

const xmlChar* xml_chars(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

xmlNode* new_element(xmlNode* namespace_like, const char* name) {
  xmlNode* element =
      xmlNewDocNode(namespace_like->doc, namespace_like->ns, xml_chars(name), nullptr);
  if (element == nullptr) throw std::bad_alloc();
  return element;
}

xmlNode* copy(xmlNode* node) {
  if (node == nullptr) return nullptr;
  xmlNode* made = xmlDocCopyNode(node, node->doc, 1);
  if (made == nullptr) throw std::bad_alloc();
  return made;
}

void set_preserve(xmlNode* element) {
  xmlNs* xml = xmlSearchNs(element->doc, element, xml_chars("xml"));
  xmlSetNsProp(element, xml, xml_chars("space"), xml_chars("preserve"));
}

// Replaces every child of a text element by one text node.
void set_text(xmlNode* element, const std::string& text) {
  xmlNode* child = element->children;
  while (child != nullptr) {
    xmlNode* next = child->next;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    child = next;
  }
  if (!text.empty()) xmlAddChild(element, new_text(element->doc, text));
}

// The child of `ancestor` that holds `node` (or is it).
xmlNode* child_holding(xmlNode* ancestor, xmlNode* node) {
  while (node->parent != ancestor) node = node->parent;
  return node;
}

// The index of the code a placed code names (the codes are checked already).
std::size_t code_index(const CodePlace& code) {
  return static_cast<std::size_t>(std::stoul(code.ref.substr(1)));
}

// Where new nodes go: after `after`, or first in `parent` when there is none; each node put
// there moves the place after it.
struct Place {
  xmlNode* parent = nullptr;
  xmlNode* after = nullptr;

  void put(xmlNode* node) {
    if (after != nullptr) {
      xmlAddNextSibling(after, node);
    } else if (parent->children != nullptr) {
      xmlAddPrevSibling(parent->children, node);
    } else {
      xmlAddChild(parent, node);
    }
    after = node;
  }
};

// Writes a translation into a Word paragraph, from its start to its end: text into the
// current text element (or a new run at the place), tabs and breaks moved in as the
// translation's characters come, fields and links moved whole where their codes stand.
class WordWriter {
 public:
  WordWriter(xmlNode* paragraph, WordRuns& runs) : paragraph_(paragraph), runs_(runs) {
    if (runs.top_text != nullptr) {
      top_properties_ = first_child_named(runs.top_text->parent, "rPr", kWordNs);
      current_ = last_ = runs.top_text;
    } else if (runs.first_content != nullptr) {
      // Text outside the links goes before the paragraph's first content.
      xmlNode* holder = child_holding(paragraph, runs.first_content);
      place_ = {paragraph, holder->prev};
    } else {
      place_ = {paragraph, paragraph->last};
    }
    properties_ = top_properties_;
  }

  void character(char c) {
    if (c == '\t' && next_tab_ < runs_.tabs.size()) {
      place_element(runs_.tabs[next_tab_++]);
    } else if (c == '\n' && next_break_ < runs_.breaks.size()) {
      place_element(runs_.breaks[next_break_++]);
    } else {
      pending_ += c;
    }
  }

  void code(const WordCode& code) {
    flush();
    if (code.kind == WordContent::kField) {
      move(code.first, code.last);
      return;
    }
    const WordLink& link = runs_.links[code.link];
    if (code.kind == WordContent::kLinkOpen) {
      // The link goes whole where its opening code stands; its words into its first text
      // element, or into new runs of its own.
      move(link.first, link.last);
      properties_ = link.properties != nullptr ? link.properties : top_properties_;
      current_ = last_ = link.text;
      if (link.text == nullptr) place_ = {link.words_parent, link.words_after};
      return;
    }
    current_ = last_ = nullptr;
    place_ = {link.last->parent, link.last};
    properties_ = top_properties_;
  }

  // Ends the translation: text elements it did not write are emptied, tabs and breaks it had
  // no character for go.
  void finish() {
    flush();
    for (xmlNode* text : runs_.texts)
      if (!written_.contains(text)) set_text(text, "");
    for (std::size_t i = next_tab_; i < runs_.tabs.size(); ++i) remove(runs_.tabs[i]);
    for (std::size_t i = next_break_; i < runs_.breaks.size(); ++i) remove(runs_.breaks[i]);
  }

 private:
  static void remove(xmlNode* node) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }

  void open_run() {
    if (current_ != nullptr) return;
    xmlNode* run = new_element(paragraph_, "r");
    if (properties_ != nullptr) xmlAddChild(run, copy(properties_));
    current_ = last_ = xmlAddChild(run, new_element(paragraph_, "t"));
    place_.put(run);
  }

  void flush() {
    if (current_ == nullptr && pending_.empty()) return;
    open_run();
    set_text(current_, pending_);
    set_preserve(current_);
    written_.insert(current_);
    pending_.clear();
  }

  // A tab or break goes after the text written so far, in its run; text after it into a new
  // text element beside it.
  void place_element(xmlNode* element) {
    flush();
    open_run();
    xmlUnlinkNode(element);
    xmlAddNextSibling(last_, element);
    current_ = last_ = new_element(paragraph_, "t");
    xmlAddNextSibling(element, current_);
  }

  // Moves the sibling nodes `first` to `last` after the current run, or to the place.
  void move(xmlNode* first, xmlNode* last) {
    if (current_ != nullptr) place_ = {current_->parent->parent, current_->parent};
    std::vector<xmlNode*> nodes;
    for (xmlNode* node = first;; node = node->next) {
      nodes.push_back(node);
      if (node == last) break;
    }
    for (xmlNode* node : nodes) {
      xmlUnlinkNode(node);
      place_.put(node);
    }
    current_ = last_ = nullptr;
  }

  xmlNode* paragraph_;
  WordRuns& runs_;
  xmlNode* top_properties_ = nullptr;
  xmlNode* properties_ = nullptr;  // of new runs
  xmlNode* current_ = nullptr;     // the text element written into; none after a code
  xmlNode* last_ = nullptr;        // the element a placed tab or break follows
  Place place_;                    // where a new run goes without a current text element
  std::string pending_;
  std::size_t next_tab_ = 0;
  std::size_t next_break_ = 0;
  std::unordered_set<xmlNode*> written_;
};

// A DrawingML paragraph's codes as the nodes they stand for: a field node, or an end of a link
// whose runs take `link_properties`.
struct DrawingCode {
  DrawingContent kind = DrawingContent::kField;
  xmlNode* node = nullptr;
  std::size_t link = 0;
};

struct DrawingCodes {
  std::vector<DrawingCode> codes;
  std::vector<xmlNode*> link_properties;
};

DrawingCodes drawing_codes(xmlNode* paragraph) {
  DrawingCodes out;
  walk_pptx_paragraph_content(paragraph, [&](xmlNode* element, DrawingContent kind) {
    if (kind == DrawingContent::kField) {
      out.codes.push_back({kind, element, 0});
    } else if (kind == DrawingContent::kLinkOpen) {
      out.codes.push_back({kind, element, out.link_properties.size()});
      out.link_properties.push_back(first_child_named(element, "rPr"));
    } else if (kind == DrawingContent::kLinkClose) {
      out.codes.push_back({kind, element, out.link_properties.size() - 1});
    }
  });
  return out;
}

// The run properties of text outside the links: the first run's that is no link, else the
// first run's without its click.
xmlNode* outside_properties(const std::vector<xmlNode*>& content) {
  xmlNode* linked = nullptr;
  for (xmlNode* node : content) {
    if (!is_named(node, kDrawingNs, "r")) continue;
    if (drawing_link(node).empty()) return copy(first_child_named(node, "rPr"));
    if (linked == nullptr) linked = node;
  }
  if (linked == nullptr) return nullptr;
  xmlNode* properties = copy(first_child_named(linked, "rPr"));
  if (properties == nullptr) return nullptr;
  for (const char* name : {"hlinkClick", "hlinkMouseOver"}) {
    if (xmlNode* click = first_child_named(properties, name)) {
      xmlUnlinkNode(click);
      xmlFreeNode(click);
    }
  }
  return properties;
}

}  // namespace

xmlNode* new_text(xmlDoc* document, const std::string& text) {
  xmlNode* node = xmlNewDocTextLen(document, reinterpret_cast<const xmlChar*>(text.data()),
                                   static_cast<int>(text.size()));
  if (node == nullptr) throw std::bad_alloc();
  return node;
}

xmlNode* first_child_named(xmlNode* parent, std::string_view name, std::string_view uri) {
  for (xmlNode* child = parent->children; child != nullptr; child = child->next)
    if (is_named(child, uri, name)) return child;
  return nullptr;
}

WordRuns word_runs(xmlNode* paragraph) {
  WordRuns out;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t open = kNone;  // the link whose words the walk is in
  walk_docx_paragraph_content(paragraph, [&](xmlNode* element, WordContent kind, xmlNode* last) {
    if (out.first_content == nullptr) out.first_content = element;
    switch (kind) {
      case WordContent::kText:
        out.texts.push_back(element);
        if (open == kNone && out.top_text == nullptr) out.top_text = element;
        if (open != kNone && out.links[open].text == nullptr) {
          out.links[open].text = element;
          out.links[open].properties = first_child_named(element->parent, "rPr", kWordNs);
        }
        return;
      case WordContent::kTab:
        out.tabs.push_back(element);
        return;
      case WordContent::kBreak:
        out.breaks.push_back(element);
        return;
      case WordContent::kField:
        out.codes.push_back({kind, element, last, 0});
        return;
      case WordContent::kLinkOpen: {
        open = out.links.size();
        WordLink& link = out.links.emplace_back();
        link.first = element;
        // A link element holds its words; a field's words follow its separate mark.
        if (element == last) {
          link.words_parent = element;
          link.words_after = element->last;
        } else {
          link.words_parent = element->parent;
          link.words_after = last;
        }
        out.codes.push_back({kind, element, last, open});
        return;
      }
      case WordContent::kLinkClose:
        out.links[open].last = element;
        out.codes.push_back({kind, element, element, open});
        open = kNone;
        return;
    }
  });
  return out;
}

std::vector<xmlNode*> drawing_content(xmlNode* paragraph) {
  std::vector<xmlNode*> out;
  for (xmlNode* child = paragraph->children; child != nullptr; child = child->next)
    if (is_named(child, kDrawingNs, "r") || is_named(child, kDrawingNs, "br") ||
        is_named(child, kDrawingNs, "fld"))
      out.push_back(child);
  return out;
}

void replace_docx_paragraph(xmlNode* paragraph, const Translation& translation) {
  WordRuns runs = word_runs(paragraph);
  WordWriter writer(paragraph, runs);
  const std::string& text = translation.text;
  std::size_t next_code = 0;
  for (std::size_t at = 0;; ++at) {
    while (next_code < translation.codes.size() && translation.codes[next_code].offset == at)
      writer.code(runs.codes[code_index(translation.codes[next_code++])]);
    if (at == text.size()) break;
    writer.character(text[at]);
  }
  writer.finish();
}

void replace_pptx_paragraph(xmlNode* paragraph, const Translation& translation) {
  const std::string& text = translation.text;
  const std::vector<xmlNode*> content = drawing_content(paragraph);
  const DrawingCodes codes = drawing_codes(paragraph);
  // New runs go where the first run, break or field was; without any, before the
  // end-of-paragraph properties, or at the end.
  xmlNode* anchor = nullptr;  // insert before this child; null appends
  if (!content.empty()) {
    for (xmlNode* after = content.front()->next; after != nullptr; after = after->next)
      if (!is_named(after, kDrawingNs, "r") && !is_named(after, kDrawingNs, "br") &&
          !is_named(after, kDrawingNs, "fld")) {
        anchor = after;
        break;
      }
  } else {
    anchor = first_child_named(paragraph, "endParaRPr");
  }
  // The properties new runs copy, kept apart: the runs they come from go.
  xmlNode* outside = outside_properties(content);
  std::vector<xmlNode*> link_properties;
  for (xmlNode* properties : codes.link_properties) link_properties.push_back(copy(properties));
  // Fields are moved, runs and breaks made anew.
  for (xmlNode* node : content) {
    xmlUnlinkNode(node);
    if (!is_named(node, kDrawingNs, "fld")) xmlFreeNode(node);
  }
  auto insert = [&](xmlNode* node) {
    if (anchor != nullptr) {
      xmlAddPrevSibling(anchor, node);
    } else {
      xmlAddChild(paragraph, node);
    }
  };
  auto insert_run = [&](std::string_view line, xmlNode* properties) {
    xmlNode* run = new_element(paragraph, "r");
    if (properties != nullptr) xmlAddChild(run, copy(properties));
    xmlNode* element = xmlAddChild(run, new_element(paragraph, "t"));
    set_text(element, std::string(line));
    set_preserve(element);
    insert(run);
  };
  // Lines of `stretch` as runs between breaks; beside a code an empty line makes no run. In a
  // link the breaks follow its click too, so that the link stays one. Returns the number of
  // runs made.
  bool in_link = false;
  auto insert_lines = [&](std::string_view stretch, xmlNode* properties, bool beside_code) {
    std::size_t made = 0;
    std::size_t start = 0;
    for (bool first = true;; first = false) {
      const std::size_t end = stretch.find('\n', start);
      if (!first) {
        xmlNode* line_break = new_element(paragraph, "br");
        if (in_link && properties != nullptr) xmlAddChild(line_break, copy(properties));
        insert(line_break);
      }
      const std::string_view line = stretch.substr(
          start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (!line.empty() || !beside_code) {
        insert_run(line, properties);
        ++made;
      }
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    return made;
  };
  xmlNode* properties = outside;
  std::size_t link_runs = 0;
  std::size_t start = 0;
  for (const CodePlace& place : translation.codes) {
    link_runs +=
        insert_lines(std::string_view(text).substr(start, place.offset - start), properties, true);
    start = place.offset;
    const DrawingCode& code = codes.codes[code_index(place)];
    if (code.kind == DrawingContent::kField) {
      insert(code.node);
    } else if (code.kind == DrawingContent::kLinkOpen) {
      properties = link_properties[code.link];
      link_runs = 0;
      in_link = true;
    } else {
      // A link keeps a run, if an empty one, so that it stays where its codes stand.
      if (link_runs == 0) insert_run("", properties);
      properties = outside;
      in_link = false;
    }
  }
  insert_lines(std::string_view(text).substr(start), properties, !translation.codes.empty());
  for (xmlNode* made : link_properties)
    if (made != nullptr) xmlFreeNode(made);
  if (outside != nullptr) xmlFreeNode(outside);
}

}  // namespace pavix::office
