#include "office/part_rewrite.hpp"

#include <algorithm>

#include "office/paragraph_content.hpp"
#include "office/part_selection.hpp"
#include "office/unit_walks.hpp"
#include "office/xml_output.hpp"
#include "pavix/common/error_table.hpp"

namespace pavix::office {
namespace {

const xmlChar* xml_chars(const char* text) {
  return reinterpret_cast<const xmlChar*>(text);
}

// Size bounds of the projection: a Word paragraph that keeps its text elements, one that
// gains a run, one more text element after a tab or break it takes over, a DrawingML line
// (plus its copied run properties) and a DrawingML break.
constexpr std::int64_t kWordKeptStructure = 64;
constexpr std::int64_t kWordNewRunStructure = 256;
constexpr std::int64_t kWordTextStructure = 64;
constexpr std::int64_t kDrawingLineStructure = 192;
constexpr std::int64_t kDrawingBreakStructure = 64;

void report_missing(PartRewrite& rewrite, const std::string& unit_id, std::string_view source,
                    bool keep_white_space) {
  if (source.empty()) return;
  if (!keep_white_space && is_blank(source)) return;
  switch (rewrite.options.missing) {
    case MissingTranslationPolicy::kError:
      throw_error(ErrorCode::office_translation_missing, unit_id);
    case MissingTranslationPolicy::kWarn:
      rewrite.warnings.push_back({"office.missing_translation",
                                  error_text(ErrorCode::office_translation_missing, {unit_id}),
                                  unit_id, rewrite.part});
      break;
    case MissingTranslationPolicy::kPreserve:
      break;
  }
}

// Where a unit stands, for messages: the source as the caller named it and the part.
std::string unit_place(const PartRewrite& rewrite) {
  if (rewrite.options.source_name.empty()) return rewrite.part;
  return rewrite.options.source_name + ", " + rewrite.part;
}

// Refuses a translation whose codes do not place each of the unit's `fields` (their code
// texts, in order) exactly once; a unit without fields takes no code.
void check_field_codes(const Translation& translation, const std::vector<std::string>& fields,
                       const std::string& unit_id, const PartRewrite& rewrite) {
  std::vector<bool> placed(fields.size(), false);
  for (const CodePlace& code : translation.codes) {
    std::size_t index = 0;
    while (index < fields.size() && field_code_id(index) != code.ref) ++index;
    if (index == fields.size() || code.offset > translation.text.size())
      throw_error(ErrorCode::office_code_unknown, unit_id, unit_place(rewrite), code.ref);
    if (placed[index])
      throw_error(ErrorCode::office_field_placed_twice, unit_id, unit_place(rewrite), code.ref,
                  fields[index]);
    placed[index] = true;
  }
  for (std::size_t index = 0; index < fields.size(); ++index)
    if (!placed[index])
      throw_error(ErrorCode::office_field_not_placed, unit_id, unit_place(rewrite),
                  field_code_id(index), fields[index]);
}

std::vector<std::string> field_texts(const inline_codes::SegmentContent& content) {
  std::vector<std::string> out;
  for (const inline_codes::InlineCode& code : content.codes)
    out.push_back(code.original_text.value_or(""));
  return out;
}

// The translation of `unit_id`, taken from the spool and checked for characters XML cannot
// carry before it goes into the tree.
std::optional<Translation> take(PartRewrite& rewrite, const std::string& unit_id) {
  std::optional<Translation> translation = rewrite.translations.consume(unit_id);
  if (translation) {
    check_serializable(translation->text, rewrite.part);
    ++rewrite.units_consumed;
  }
  return translation;
}

// The text of a translation for a unit that holds no inline code (an alternative text, a
// comment, a document property).
std::optional<std::string> take_text(PartRewrite& rewrite, const std::string& unit_id) {
  std::optional<Translation> translation = take(rewrite, unit_id);
  if (!translation) return std::nullopt;
  check_field_codes(*translation, {}, unit_id, rewrite);
  return std::move(translation->text);
}

xmlNode* new_element(xmlNode* parent_like, const char* name) {
  xmlNode* element = xmlNewDocNode(parent_like->doc, parent_like->ns, xml_chars(name), nullptr);
  if (element == nullptr) throw std::bad_alloc();
  return element;
}

xmlNode* new_text(xmlDoc* document, const std::string& text) {
  xmlNode* node = xmlNewDocTextLen(document, reinterpret_cast<const xmlChar*>(text.data()),
                                   static_cast<int>(text.size()));
  if (node == nullptr) throw std::bad_alloc();
  return node;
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

// Replaces the text before the element's first other child.
void set_own_text(xmlNode* element, const std::string& text) {
  xmlNode* child = element->children;
  while (child != nullptr &&
         (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)) {
    xmlNode* next = child->next;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    child = next;
  }
  if (text.empty()) return;
  xmlNode* node = new_text(element->doc, text);
  if (child != nullptr) {
    xmlAddPrevSibling(child, node);
  } else {
    xmlAddChild(element, node);
  }
}

void set_attribute(xmlNode* element, const char* name, const std::string& value) {
  xmlSetProp(element, xml_chars(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

template <class Predicate>
std::vector<xmlNode*> descendants(xmlNode* root, Predicate&& keep) {
  std::vector<xmlNode*> out;
  walk_nodes(root, [&](xmlNode* node, std::int64_t position) {
    if (position > 0 && keep(node)) out.push_back(node);
  });
  return out;
}

// The elements the reader took the paragraph's text from, and only those: text of a nested
// paragraph (a text box) or of foreign markup belongs to another unit or none.
struct WordRuns {
  std::vector<xmlNode*> texts;
  std::vector<xmlNode*> tabs;
  std::vector<xmlNode*> breaks;
  std::vector<WordField> fields;
};

WordRuns word_runs(xmlNode* paragraph) {
  WordRuns out;
  walk_docx_paragraph_content(paragraph, [&](xmlNode* element, WordContent kind, xmlNode* last) {
    switch (kind) {
      case WordContent::kText:
        out.texts.push_back(element);
        break;
      case WordContent::kTab:
        out.tabs.push_back(element);
        break;
      case WordContent::kBreak:
        out.breaks.push_back(element);
        break;
      case WordContent::kField:
        out.fields.push_back({element, last});
        break;
    }
  });
  return out;
}

// The index of the field a placed code names (the codes are checked already).
std::size_t field_index(const CodePlace& code) {
  return static_cast<std::size_t>(std::stoul(code.ref.substr(1)));
}

bool is_drawing_content(const xmlNode* node) {
  return is_named(node, kDrawingNs, "r") || is_named(node, kDrawingNs, "br") ||
         is_named(node, kDrawingNs, "fld");
}

// The runs, breaks and fields of a DrawingML paragraph: the children a translation replaces.
std::vector<xmlNode*> drawing_content(xmlNode* paragraph) {
  std::vector<xmlNode*> out;
  for (xmlNode* child = paragraph->children; child != nullptr; child = child->next)
    if (is_drawing_content(child)) out.push_back(child);
  return out;
}

xmlNode* first_child_named(xmlNode* parent, std::string_view name,
                           std::string_view uri = kDrawingNs) {
  for (xmlNode* child = parent->children; child != nullptr; child = child->next)
    if (is_named(child, uri, name)) return child;
  return nullptr;
}

// One alternative-text attribute found on the tree as read.
struct AltText {
  xmlNode* element;
  std::string unit_id;
  const char* attribute;
  std::string value;
};

// Word alternative-text ids continue the numbering after the paragraph units, so the offset
// is the number of non-blank paragraphs of the part as read.
std::vector<AltText> docx_alt_texts(xmlNode* root, const std::string& container) {
  std::int64_t offset = 0;
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t) {
    if (!is_blank(docx_paragraph_text(paragraph))) ++offset;
  });
  std::vector<AltText> out;
  walk_docx_alt_text(
      root, [&](xmlNode* node, std::int64_t position, const char* name, std::string value) {
        out.push_back({node, "docx:" + container + ":alt/" + std::to_string(offset + position),
                       name, std::move(value)});
      });
  return out;
}

std::vector<AltText> pptx_alt_texts(xmlNode* root, const std::string& container) {
  std::vector<AltText> out;
  walk_pptx_alt_text(
      root, [&](xmlNode* node, std::int64_t position, const char* name, std::string value) {
        out.push_back({node, "pptx:" + container + ":alt/" + std::to_string(position) + "/" + name,
                       name, std::move(value)});
      });
  return out;
}

// Sets the translated alternative texts and returns the targets that had none. They are set
// before any paragraph is rewritten, because a replaced run may hold a described element;
// their missing reports wait for the paragraphs', so reports keep the rewriters' order.
std::vector<const AltText*> set_alt_texts(const std::vector<AltText>& targets,
                                          PartRewrite& rewrite) {
  std::vector<const AltText*> missing;
  for (const AltText& target : targets) {
    rewrite.poll();
    if (auto text = take_text(rewrite, target.unit_id)) {
      set_attribute(target.element, target.attribute, *text);
    } else {
      missing.push_back(&target);
    }
  }
  return missing;
}

void report_missing_alt_texts(const std::vector<const AltText*>& missing, PartRewrite& rewrite) {
  for (const AltText* target : missing)
    report_missing(rewrite, target->unit_id, target->value, false);
}

// The running projected size of a part: the part as it is, measured at the first growth,
// plus every growth; it fails as soon as the total passes the limit.
class Projection {
 public:
  Projection(xmlNode* root, PartRewrite& rewrite) : root_(root), rewrite_(rewrite) {}

  void add(std::int64_t growth) {
    const std::int64_t limit = rewrite_.options.limits.max_unit_bytes;
    if (!measured_) {
      total_ = serialized_size(root_, limit, rewrite_.part);
      measured_ = true;
    }
    total_ += std::max<std::int64_t>(0, growth);
    if (total_ > limit) throw_error(ErrorCode::office_rewritten_part_too_large, rewrite_.part);
  }

  void add_alt_texts(const std::vector<AltText>& targets) {
    for (const AltText& target : targets) {
      rewrite_.poll();
      if (auto translation = rewrite_.translations.lookup(target.unit_id))
        add(xml_escaped_upper_bytes(translation->text, true) - utf8_text_bytes(target.value));
    }
  }

 private:
  xmlNode* root_;
  PartRewrite& rewrite_;
  bool measured_ = false;
  std::int64_t total_ = 0;
};

std::int64_t texts_bytes(const std::vector<xmlNode*>& texts) {
  std::int64_t total = 0;
  for (const xmlNode* text : texts) total += utf8_text_bytes(own_text(text));
  return total;
}

bool skipped_hidden_slide(xmlNode* root, const PartRewrite& rewrite) {
  return !rewrite.options.limits.include_hidden_slides && is_hidden_slide(root, rewrite.part);
}

}  // namespace

void replace_docx_paragraph(xmlNode* paragraph, const Translation& translation) {
  const std::string& text = translation.text;
  WordRuns runs = word_runs(paragraph);
  xmlNode* first = nullptr;
  if (runs.texts.empty()) {
    xmlNode* run = xmlAddChild(paragraph, new_element(paragraph, "r"));
    first = xmlAddChild(run, new_element(paragraph, "t"));
  } else {
    first = runs.texts.front();
  }
  // Text after a field goes into a new run after it, formatted as the first text's run.
  xmlNode* first_run = first->parent;
  xmlNode* properties = first_child_named(first_run, "rPr", kWordNs);
  // The tabs and breaks the reader read are characters of the source text, so the
  // translation's tab and line-feed characters take their places in order (a page break keeps
  // its type); characters beyond them stay characters of the text, and elements the
  // translation has no character for go.
  std::size_t next_tab = 0;
  std::size_t next_break = 0;
  xmlNode* current = first;  // the text element written into; none right after a field
  xmlNode* last = first;     // the element a placed tab or break follows
  xmlNode* after = nullptr;  // without a current text element: the field's last node
  std::string pending;
  auto open_run = [&] {
    if (current != nullptr) return;
    xmlNode* run = new_element(first_run, "r");
    if (properties != nullptr) xmlAddChild(run, xmlDocCopyNode(properties, paragraph->doc, 1));
    current = xmlAddChild(run, new_element(first, "t"));
    xmlAddNextSibling(after, run);
    last = current;
  };
  auto close_text = [&] {
    if (current == nullptr && pending.empty()) return;
    open_run();
    set_text(current, pending);
    set_preserve(current);
    pending.clear();
  };
  auto place = [&](xmlNode* element) {
    close_text();
    open_run();
    xmlUnlinkNode(element);
    xmlAddNextSibling(last, element);
    current = new_element(first, "t");
    xmlAddNextSibling(element, current);
    last = current;
  };
  // A field goes whole (instruction and shown result) after the run written so far.
  auto place_field = [&](const WordField& field) {
    close_text();
    xmlNode* anchor = current != nullptr ? current->parent : after;
    std::vector<xmlNode*> nodes;
    for (xmlNode* node = field.first;; node = node->next) {
      nodes.push_back(node);
      if (node == field.last) break;
    }
    for (xmlNode* node : nodes) {
      xmlUnlinkNode(node);
      xmlAddNextSibling(anchor, node);
      anchor = node;
    }
    after = anchor;
    current = nullptr;
    last = nullptr;
  };
  std::size_t next_code = 0;
  for (std::size_t at = 0;; ++at) {
    while (next_code < translation.codes.size() && translation.codes[next_code].offset == at)
      place_field(runs.fields[field_index(translation.codes[next_code++])]);
    if (at == text.size()) break;
    const char c = text[at];
    if (c == '\t' && next_tab < runs.tabs.size()) {
      place(runs.tabs[next_tab++]);
    } else if (c == '\n' && next_break < runs.breaks.size()) {
      place(runs.breaks[next_break++]);
    } else {
      pending += c;
    }
  }
  close_text();
  for (std::size_t i = 1; i < runs.texts.size(); ++i) set_text(runs.texts[i], "");
  for (std::vector<xmlNode*>* unused : {&runs.tabs, &runs.breaks}) {
    const std::size_t used = unused == &runs.tabs ? next_tab : next_break;
    for (std::size_t i = used; i < unused->size(); ++i) {
      xmlUnlinkNode((*unused)[i]);
      xmlFreeNode((*unused)[i]);
    }
  }
}

void replace_pptx_paragraph(xmlNode* paragraph, const Translation& translation) {
  const std::string& text = translation.text;
  const std::vector<xmlNode*> content = drawing_content(paragraph);
  xmlNode* template_run = nullptr;
  std::vector<xmlNode*> fields;
  for (xmlNode* node : content) {
    if (template_run == nullptr && is_named(node, kDrawingNs, "r")) template_run = node;
    if (is_named(node, kDrawingNs, "fld")) fields.push_back(node);
  }
  // New runs go where the first run, break or field was; without any, before the
  // end-of-paragraph properties, or at the end.
  xmlNode* anchor = nullptr;  // insert before this child; null appends
  if (!content.empty()) {
    for (xmlNode* after = content.front()->next; after != nullptr; after = after->next)
      if (!is_drawing_content(after)) {
        anchor = after;
        break;
      }
  } else {
    anchor = first_child_named(paragraph, "endParaRPr");
  }
  xmlNode* properties = template_run ? first_child_named(template_run, "rPr") : nullptr;
  xmlNode* kept_properties = properties ? xmlDocCopyNode(properties, paragraph->doc, 1) : nullptr;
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
  auto insert_run = [&](std::string_view line) {
    xmlNode* run = new_element(paragraph, "r");
    if (kept_properties != nullptr)
      xmlAddChild(run, xmlDocCopyNode(kept_properties, paragraph->doc, 1));
    xmlNode* element = xmlAddChild(run, new_element(paragraph, "t"));
    set_text(element, std::string(line));
    set_preserve(element);
    insert(run);
  };
  // Lines of `piece` as runs between breaks; beside a field an empty line makes no run.
  auto insert_lines = [&](std::string_view piece, bool beside_field) {
    std::size_t start = 0;
    for (bool first = true;; first = false) {
      const std::size_t end = piece.find('\n', start);
      if (!first) insert(new_element(paragraph, "br"));
      const std::string_view line =
          piece.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (!line.empty() || !beside_field) insert_run(line);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  };
  const bool with_fields = !translation.codes.empty();
  std::size_t start = 0;
  for (const CodePlace& code : translation.codes) {
    insert_lines(std::string_view(text).substr(start, code.offset - start), true);
    insert(fields[field_index(code)]);
    start = code.offset;
  }
  insert_lines(std::string_view(text).substr(start), with_fields);
  if (kept_properties != nullptr) xmlFreeNode(kept_properties);
}

void preflight_docx_rewrite(xmlNode* root, PartRewrite& rewrite) {
  const std::string container = docx_container(rewrite.part);
  Projection projection(root, rewrite);
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    rewrite.poll();
    const auto translation =
        rewrite.translations.lookup("docx:" + container + ":p/" + std::to_string(index));
    if (!translation) return;
    const WordRuns runs = word_runs(paragraph);
    // Every tab or break the translation takes over opens one more text element after it,
    // and every field one more run with the first run's properties.
    std::int64_t run_bytes = kWordNewRunStructure;
    if (!runs.texts.empty())
      if (xmlNode* properties = first_child_named(runs.texts.front()->parent, "rPr", kWordNs))
        run_bytes += serialized_element_size(properties, rewrite.options.limits.max_unit_bytes,
                                             rewrite.part);
    const std::int64_t structure =
        (runs.texts.empty() ? kWordNewRunStructure : kWordKeptStructure) +
        static_cast<std::int64_t>(runs.tabs.size() + runs.breaks.size()) * kWordTextStructure +
        static_cast<std::int64_t>(translation->codes.size()) * run_bytes;
    projection.add(xml_escaped_upper_bytes(translation->text, false) + structure -
                   texts_bytes(runs.texts));
  });
  if (rewrite.options.limits.include_alt_text)
    projection.add_alt_texts(docx_alt_texts(root, container));
}

void preflight_pptx_rewrite(xmlNode* root, PartRewrite& rewrite) {
  rewrite.poll();
  if (skipped_hidden_slide(root, rewrite)) return;
  const std::string& part = rewrite.part;
  const std::string container = pptx_container(part);
  const std::int64_t limit = rewrite.options.limits.max_unit_bytes;
  Projection projection(root, rewrite);
  if (pptx_area_enabled(part, rewrite.options.limits)) {
    if (is_pptx_metadata_part(part)) {
      walk_pptx_properties(
          root, part, [&](xmlNode* node, std::int64_t position, const std::string& property) {
            rewrite.poll();
            const auto translation = rewrite.translations.lookup(
                "pptx:" + container + ":property/" + property + "/" + std::to_string(position));
            if (translation)
              projection.add(xml_escaped_upper_bytes(translation->text, false) -
                             utf8_text_bytes(own_text(node)));
          });
    } else if (is_pptx_comment_part(part)) {
      walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
        rewrite.poll();
        const auto translation = rewrite.translations.lookup("pptx:" + container + ":comment/" +
                                                             std::to_string(position));
        if (translation)
          projection.add(xml_escaped_upper_bytes(translation->text, false) -
                         utf8_text_bytes(own_text(node)));
      });
    } else {
      walk_paragraphs(root, kDrawingNs, [&](xmlNode* paragraph, std::int64_t index) {
        rewrite.poll();
        const auto translation =
            rewrite.translations.lookup("pptx:" + container + ":p/" + std::to_string(index));
        if (!translation) return;
        const std::string& text = translation->text;
        const std::vector<xmlNode*> content = drawing_content(paragraph);
        std::int64_t properties_bytes = 0;
        std::int64_t removed = 0;
        bool have_template = false;
        for (xmlNode* node : content) {
          if (!have_template && is_named(node, kDrawingNs, "r")) {
            have_template = true;
            if (xmlNode* properties = first_child_named(node, "rPr"))
              properties_bytes = serialized_element_size(properties, limit, part);
          }
          // Fields are moved whole; runs and breaks are replaced.
          if (!is_named(node, kDrawingNs, "fld"))
            removed += texts_bytes(descendants(
                node, [](xmlNode* element) { return is_named(element, kDrawingNs, "t"); }));
        }
        // Every line is a run, and every field may split one in two.
        const std::int64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
        const std::int64_t runs = lines + static_cast<std::int64_t>(translation->codes.size());
        const std::int64_t structure = runs * (kDrawingLineStructure + properties_bytes) +
                                       (lines - 1) * kDrawingBreakStructure;
        projection.add(xml_escaped_upper_bytes(text, false) + structure - removed);
      });
    }
  }
  if (rewrite.options.limits.include_alt_text)
    projection.add_alt_texts(pptx_alt_texts(root, container));
}

void rewrite_docx_part(xmlNode* root, PartRewrite& rewrite) {
  const std::string container = docx_container(rewrite.part);
  std::vector<AltText> alt_texts;
  if (rewrite.options.limits.include_alt_text) alt_texts = docx_alt_texts(root, container);
  const std::vector<const AltText*> missing_alt_texts = set_alt_texts(alt_texts, rewrite);
  walk_paragraphs(root, kWordNs, [&](xmlNode* paragraph, std::int64_t index) {
    rewrite.poll();
    const std::string unit_id = "docx:" + container + ":p/" + std::to_string(index);
    if (auto translation = take(rewrite, unit_id)) {
      check_field_codes(*translation, field_texts(docx_paragraph_content(paragraph)), unit_id,
                        rewrite);
      replace_docx_paragraph(paragraph, *translation);
    } else {
      report_missing(rewrite, unit_id, docx_paragraph_text(paragraph), false);
    }
  });
  report_missing_alt_texts(missing_alt_texts, rewrite);
}

void rewrite_pptx_part(xmlNode* root, PartRewrite& rewrite) {
  rewrite.poll();
  if (skipped_hidden_slide(root, rewrite)) return;
  const std::string& part = rewrite.part;
  const std::string container = pptx_container(part);
  // Positions of alternative texts are those of the tree as read: rewritten paragraphs
  // change the number of nodes before later shapes.
  std::vector<AltText> alt_texts;
  if (rewrite.options.limits.include_alt_text) alt_texts = pptx_alt_texts(root, container);
  const std::vector<const AltText*> missing_alt_texts = set_alt_texts(alt_texts, rewrite);
  if (pptx_area_enabled(part, rewrite.options.limits)) {
    if (is_pptx_metadata_part(part)) {
      walk_pptx_properties(
          root, part, [&](xmlNode* node, std::int64_t position, const std::string& property) {
            rewrite.poll();
            const std::string unit_id =
                "pptx:" + container + ":property/" + property + "/" + std::to_string(position);
            if (auto text = take_text(rewrite, unit_id)) {
              set_own_text(node, *text);
            } else {
              report_missing(rewrite, unit_id, own_text(node), false);
            }
          });
    } else if (is_pptx_comment_part(part)) {
      walk_pptx_comment_texts(root, [&](xmlNode* node, std::int64_t position) {
        rewrite.poll();
        const std::string unit_id = "pptx:" + container + ":comment/" + std::to_string(position);
        if (auto text = take_text(rewrite, unit_id)) {
          set_own_text(node, *text);
        } else {
          report_missing(rewrite, unit_id, own_text(node), false);
        }
      });
    } else {
      const bool diagram = pptx_area(part) == "diagrams";
      walk_paragraphs(root, kDrawingNs, [&](xmlNode* paragraph, std::int64_t index) {
        rewrite.poll();
        const std::string unit_id = "pptx:" + container + ":p/" + std::to_string(index);
        if (auto translation = take(rewrite, unit_id)) {
          check_field_codes(*translation, field_texts(pptx_paragraph_content(paragraph)), unit_id,
                            rewrite);
          replace_pptx_paragraph(paragraph, *translation);
        } else {
          report_missing(rewrite, unit_id, pptx_paragraph_text(paragraph), diagram);
        }
      });
    }
  }
  report_missing_alt_texts(missing_alt_texts, rewrite);
}

}  // namespace pavix::office
