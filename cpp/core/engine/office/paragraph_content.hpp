// A paragraph's text with its fields as inline codes: the text the reader hands out and the
// codes a translation places again. Codes are "c0", "c1", ... in the order the paragraph
// walks of xml_tree.hpp meet the fields, the order the rewriter finds them in.
#pragma once

#include <libxml/tree.h>

#include <string>

#include "inline_codes/segment_codes.hpp"

namespace pavix::office {

// The paragraph's content; structured only when it holds a field. A field's code is a
// custom standalone code named by its element ("fldSimple", "fldChar" or "fld") whose code
// text is its instruction (Word) or its type (DrawingML).
inline_codes::SegmentContent docx_paragraph_content(xmlNode* paragraph);
inline_codes::SegmentContent pptx_paragraph_content(xmlNode* paragraph);

// The id of the field met `index`-th in a paragraph.
std::string field_code_id(std::size_t index);

}  // namespace pavix::office
