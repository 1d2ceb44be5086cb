// Rendering of inline content into the markup of one syntax: text runs escaped for the
// destination, each code as a fragment of it, or replaced, dropped or refused when the
// destination cannot express it.
#pragma once

#include <string>
#include <string_view>

#include "types/inline_content.hpp"

namespace pavix::types {

// Replaces &, < and > (and, with `quotes`, " and ') by references, one character at a time.
void append_escaped(std::string& out, std::string_view value, bool quotes);
std::string escape_markup(std::string_view value, bool quotes);

std::string escape_text(std::string_view value, TagSyntax syntax);
std::string render_code(const InlineCode& code, TagSyntax destination, UnsupportedPolicy policy);
void append_code(std::string& out, const InlineCode& code, TagSyntax destination,
                 UnsupportedPolicy policy);
std::string xml_attributes(const InlineCode& code);
std::string render_tmx(const InlineCode& code);  // XLIFF 1.2 fragments are the same
std::string render_xliff_2(const InlineCode& code);
std::string render_idml(const InlineCode& code);
std::string unsupported(const InlineCode& code, TagSyntax destination, UnsupportedPolicy policy);

// Renders the parts of a segment one by one, after checking its integrity once.
class SegmentRenderer {
 public:
  // Validates the segment (throws TagIntegrityError); `segment` must outlive the renderer.
  SegmentRenderer(const Segment& segment, TagSyntax syntax, TagSyntax native_syntax,
                  UnsupportedPolicy policy);
  size_t size() const { return segment_.parts.size(); }
  // Appends the piece of part `index` to `out`; throws for a code it cannot render.
  void append_piece(std::string& out, size_t index) const;

 private:
  const Segment& segment_;
  CodeIndex index_;
  TagSyntax destination_;
  UnsupportedPolicy policy_;
};

// All pieces joined, built in one buffer.
std::string render_segment(const Segment& segment, TagSyntax syntax, TagSyntax native_syntax,
                           UnsupportedPolicy policy);

}  // namespace pavix::types
