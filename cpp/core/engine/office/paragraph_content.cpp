/*
 * Turns a Word or DrawingML paragraph into text with inline codes for its fields and links. Both
 * entry points run their format's paragraph walk and hand its visits to a ContentBuilder, which
 * gathers text in a pending run and passes that run on before it adds a code. Codes therefore come
 * out in the order of the visits, and a link's opening visit must precede its words and its
 * closing visit. A paragraph that yields no code ends as plain, unstructured text.
 */
#include "office/paragraph_content.hpp"

#include "office/drawing_content.hpp"
#include "office/word_content.hpp"
#include "pavix/text/unicode_white_space.hpp"

namespace pavix::office {
namespace {

constexpr std::string_view kLinkOpen = "a.open";
constexpr std::string_view kLinkClose = "a.close";

// Collects a paragraph's text runs and codes; a content without codes stands for a
// paragraph without fields or links.
class ContentBuilder {
 public:
  void text(xmlNode* element) { append_own_text(element, run_); }
  void character(char c) { run_ += c; }

  void field(const char* name, const std::string& code_text) {
    inline_codes::InlineCode& code = add(inline_codes::kCustomStandalone, name);
    code.original_text = std::string(text::trim_unicode_white_space(code_text));
  }

  void open_link(const char* name, const std::string& target) {
    inline_codes::InlineCode& code = add(kLinkOpen, name);
    // links_ moves on only when the link closes, so both ends get one id: "p0" for the first link,
    // "p1" for the next. This relies on links not lying inside one another.
    code.pair_id = "p" + std::to_string(links_);
    code.original_text = std::string(text::trim_unicode_white_space(target));
    // Kept for the closing code, whose visit brings no name. Only the pointer is stored, so the
    // name must outlive the link; the callers pass string literals.
    link_name_ = name;
  }

  void close_link() { add(kLinkClose, link_name_).pair_id = "p" + std::to_string(links_++); }

  inline_codes::SegmentContent finish() {
    builder_.append_text(run_);
    inline_codes::SegmentContent content = builder_.finish();
    if (content.codes.empty()) {
      content.structured = false;
      content.parts.clear();
    }
    return content;
  }

 private:
  inline_codes::InlineCode& add(std::string_view type, const char* name) {
    // The pending text goes in first, so that the code stands behind it, and is then cleared so
    // that it is not added twice: "ab", a field, "cd" reaches the builder as "ab", the code, "cd".
    builder_.append_text(run_);
    run_.clear();
    inline_codes::InlineCode& code = builder_.add_code(type);
    code.original_name = name;
    return code;
  }

  inline_codes::SegmentBuilder builder_;
  std::string run_;
  std::size_t links_ = 0;
  const char* link_name_ = "";
};

// Where a Word hyperlink element leads: its relationship id, its anchor after a "#".
std::string hyperlink_target(const xmlNode* hyperlink) {
  // Id "rId4" with anchor "top" gives "rId4#top", an anchor alone "#top", and neither an empty
  // string.
  std::string target = attribute_ns(hyperlink, "id", kOfficeRelationshipsNs).value_or("");
  if (auto anchor = attribute_ns(hyperlink, "anchor", kWordNs)) target += "#" + *anchor;
  return target;
}

}  // namespace

std::string docx_paragraph_text(xmlNode* paragraph) {
  return docx_paragraph_content(paragraph).text;
}

// The rewriter's code_index drops one character and parses the rest as the number, so the prefix
// must stay one character long.
std::string paragraph_code_id(std::size_t index) {
  return "c" + std::to_string(index);
}

bool opens_link(const inline_codes::InlineCode& code) {
  return code.type == kLinkOpen;
}

bool closes_link(const inline_codes::InlineCode& code) {
  return code.type == kLinkClose;
}

inline_codes::SegmentContent docx_paragraph_content(xmlNode* paragraph) {
  ContentBuilder content;
  walk_docx_paragraph_content(paragraph, [&](xmlNode* element, WordContent kind, xmlNode* last) {
    switch (kind) {
      case WordContent::kText:
        content.text(element);
        return;
      case WordContent::kTab:
        content.character('\t');
        return;
      case WordContent::kBreak:
        content.character('\n');
        return;
      case WordContent::kField:
        // A simple field is a single element, its own last node, with the instruction in an
        // attribute; for any other field the instruction is gathered from element to last.
        if (element == last && is_named(element, kWordNs, "fldSimple")) {
          content.field("fldSimple", attribute_ns(element, "instr", kWordNs).value_or(""));
        } else {
          content.field("fldChar", instruction_text(element, last));
        }
        return;
      case WordContent::kLinkOpen:
        // The name is tested first, because element == last alone does not tell a hyperlink
        // element from a simple field.
        if (is_named(element, kWordNs, "hyperlink")) {
          content.open_link("hyperlink", hyperlink_target(element));
        } else if (element == last) {
          content.open_link("fldSimple", attribute_ns(element, "instr", kWordNs).value_or(""));
        } else {
          content.open_link("fldChar", instruction_text(element, last));
        }
        return;
      case WordContent::kLinkClose:
        content.close_link();
        return;
    }
  });
  return content.finish();
}

inline_codes::SegmentContent pptx_paragraph_content(xmlNode* paragraph) {
  ContentBuilder content;
  walk_pptx_paragraph_content(paragraph, [&](xmlNode* element, DrawingContent kind) {
    switch (kind) {
      case DrawingContent::kText:
        content.text(element);
        return;
      case DrawingContent::kBreak:
        content.character('\n');
        return;
      case DrawingContent::kField:
        content.field("fld", attribute(element, "type").value_or(""));
        return;
      case DrawingContent::kLinkOpen:
        // The first run's click stands for the whole link, since the walk joins only runs that
        // follow the same one.
        content.open_link("hlinkClick", drawing_link(element));
        return;
      case DrawingContent::kLinkClose:
        content.close_link();
        return;
    }
  });
  return content.finish();
}

}  // namespace pavix::office
