// A block's translation written as HTML, with a place kept for the alt text of each of its
// images. An image inside a block with inline children is one of the block's codes, so the
// block's translation writes it; the image's own unit holds the translation of its alt text.
// The block is rendered with the alt texts its codes carry, and the byte range of each
// marked alt attribute is kept, so that pass 2 of the export can put an image's translation
// there once every unit of the document is known. The comments and instructions the block
// held are written beside the codes the reader placed them by (html::KeptMarkup).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "html/element_units.hpp"
#include "types/inline_content.hpp"

namespace pavix::exporters {

// Where the alt text of one image code stands in a block's markup. `whole_attribute`: the
// code had no alt attribute, so the range is empty and a translation adds the attribute.
struct AltSpan {
  std::string code_id;
  std::size_t start = 0, length = 0;
  bool whole_attribute = false;
};

struct BlockMarkup {
  std::string markup;
  std::vector<AltSpan> alt_spans;  // in the order of the markup
};

// The segment as HTML (the export's rendering of inline content); the image codes named in
// `image_codes` that the markup writes as elements get their alt ranges, and `kept` stands
// beside its codes, or at the end for those the segment does not write.
BlockMarkup render_block_markup(types::Segment segment, const std::vector<std::string>& image_codes,
                                const std::vector<html::KeptMarkup>& kept = {});

// `markup` with the alt translation `text` put into the range `span`.
void put_alt_text(std::string& markup, const AltSpan& span, std::string_view text);

}  // namespace pavix::exporters
