#include "office/paragraph_content.hpp"

#include "office/xml_tree.hpp"
#include "pavix/text/unicode_white_space.hpp"

namespace pavix::office {
namespace {

// The instruction of a complex field: its instruction texts, nested fields' included.
std::string complex_instruction(xmlNode* first, xmlNode* last) {
  std::string out;
  for (xmlNode* node = first;; node = node->next) {
    walk_nodes(node, [&](xmlNode* inner, std::int64_t) {
      if (is_named(inner, kWordNs, "instrText")) append_own_text(inner, out);
    });
    if (node == last) break;
  }
  return out;
}

void add_field(inline_codes::SegmentBuilder& builder, const char* name, std::string code_text,
               bool& any) {
  inline_codes::InlineCode& code = builder.add_code(inline_codes::kCustomStandalone);
  code.original_name = name;
  code.original_text = std::string(text::trim_unicode_white_space(code_text));
  any = true;
}

// A plain content (no codes) stands for a paragraph without fields.
inline_codes::SegmentContent finish(inline_codes::SegmentBuilder& builder, bool any) {
  inline_codes::SegmentContent content = builder.finish();
  if (!any) {
    content.structured = false;
    content.codes.clear();
    content.parts.clear();
  }
  return content;
}

}  // namespace

std::string docx_paragraph_text(xmlNode* paragraph) {
  return docx_paragraph_content(paragraph).text;
}

std::string field_code_id(std::size_t index) {
  return "c" + std::to_string(index);
}

inline_codes::SegmentContent docx_paragraph_content(xmlNode* paragraph) {
  inline_codes::SegmentBuilder builder;
  bool any = false;
  std::string run;
  walk_docx_paragraph_content(paragraph, [&](xmlNode* element, WordContent kind, xmlNode* last) {
    switch (kind) {
      case WordContent::kText:
        append_own_text(element, run);
        return;
      case WordContent::kTab:
        run += '\t';
        return;
      case WordContent::kBreak:
        run += '\n';
        return;
      case WordContent::kField:
        builder.append_text(run);
        run.clear();
        if (element == last && is_named(element, kWordNs, "fldSimple")) {
          add_field(builder, "fldSimple", attribute_ns(element, "instr", kWordNs).value_or(""),
                    any);
        } else {
          add_field(builder, "fldChar", complex_instruction(element, last), any);
        }
        return;
    }
  });
  builder.append_text(run);
  return finish(builder, any);
}

inline_codes::SegmentContent pptx_paragraph_content(xmlNode* paragraph) {
  inline_codes::SegmentBuilder builder;
  bool any = false;
  std::string run;
  walk_pptx_paragraph_content(paragraph, [&](xmlNode* element, DrawingContent kind) {
    switch (kind) {
      case DrawingContent::kText:
        append_own_text(element, run);
        return;
      case DrawingContent::kBreak:
        run += '\n';
        return;
      case DrawingContent::kField:
        builder.append_text(run);
        run.clear();
        add_field(builder, "fld", attribute(element, "type").value_or(""), any);
        return;
    }
  });
  builder.append_text(run);
  return finish(builder, any);
}

}  // namespace pavix::office
