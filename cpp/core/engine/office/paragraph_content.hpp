// A paragraph's text with its fields and links as inline codes: the text the reader hands out
// and the codes a translation places again. Codes are "c0", "c1", ... in the order the
// paragraph walks (word_content.hpp, drawing_content.hpp) meet the fields and the two ends of
// each link, the order the rewriter finds them in.
#pragma once

#include <libxml/tree.h>

#include <string>

#include "inline_codes/segment_codes.hpp"

namespace pavix::office {

// The paragraph's content; structured only when it holds a field or a link. A field's code is
// a custom standalone code named by its element ("fldSimple", "fldChar" or "fld") whose code
// text is its instruction (Word) or its type (DrawingML). A link is a pair of codes ("a.open"
// and "a.close", one pair id) named by what makes it ("hyperlink", "fldSimple" or "fldChar"
// in Word, "hlinkClick" in DrawingML) around its shown words; the opening code's text says
// where it leads (the instruction of a hyperlink field, else its relationship id and anchor).
inline_codes::SegmentContent docx_paragraph_content(xmlNode* paragraph);
inline_codes::SegmentContent pptx_paragraph_content(xmlNode* paragraph);

// The id of the code met `index`-th in a paragraph.
std::string paragraph_code_id(std::size_t index);

// A code of paragraph content opens or closes a link.
bool opens_link(const inline_codes::InlineCode& code);
bool closes_link(const inline_codes::InlineCode& code);

}  // namespace pavix::office
