#include "exporters/html_image_alts.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "types/markup_rendering.hpp"

namespace pavix::exporters {
namespace {

// Stands for an alt text while the block is rendered: private-use characters, which the
// rendering passes through unchanged, around a name no page writes.
constexpr std::string_view kMarker = "\xEE\x80\x80pavix-alt\xEE\x80\x80";
// How the rendering writes an alt attribute: the name lower-cased, the value quoted.
constexpr std::string_view kAltStart = " alt=\"";

bool is_alt(const types::Attribute& attribute) {
  if (attribute.ns || attribute.name.size() != 3) return false;
  std::string lowered = attribute.name;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered == "alt";
}

std::string attribute_text(std::string_view value) {
  return std::string(kAltStart) + types::escape_markup(value, true) + "\"";
}

struct Marked {
  std::string code_id;
  std::optional<std::string> alt;  // the code's own alt text, none without the attribute
};

// Puts the marker in the alt text of the image code `code`; none when the code cannot be
// marked (no longer an image, or a value of it already holds the marker).
std::optional<Marked> mark(types::InlineCode& code) {
  if (code.semantic != types::Semantic::Image) return std::nullopt;
  auto& attributes = code.native.attributes;
  const bool clash = std::any_of(attributes.begin(), attributes.end(), [](const auto& attribute) {
    return attribute.value.find(kMarker) != std::string::npos;
  });
  if (clash) return std::nullopt;
  Marked marked{code.id, std::nullopt};
  const auto alt = std::find_if(attributes.begin(), attributes.end(), is_alt);
  if (alt != attributes.end()) {
    marked.alt = std::exchange(alt->value, std::string(kMarker));
  } else {
    attributes.push_back({std::nullopt, "alt", std::string(kMarker)});
  }
  return marked;
}

}  // namespace

BlockMarkup render_block_markup(types::Segment segment,
                                const std::vector<std::string>& image_codes) {
  std::vector<std::pair<std::string, Marked>> marked;
  for (auto& [reference, code] : segment.codes) {
    if (std::find(image_codes.begin(), image_codes.end(), code.id) == image_codes.end()) continue;
    if (std::optional<Marked> done = mark(code)) marked.emplace_back(reference, std::move(*done));
  }
  using types::TagSyntax;
  const types::SegmentRenderer renderer(segment, TagSyntax::Html, TagSyntax::Html,
                                        types::UnsupportedPolicy::Error);
  BlockMarkup out;
  for (std::size_t index = 0; index < renderer.size(); ++index) {
    const std::size_t piece = out.markup.size();
    renderer.append_piece(out.markup, index);
    const types::Part& part = segment.parts[index];
    const auto found = std::find_if(marked.begin(), marked.end(), [&part](const auto& entry) {
      return entry.first == part.value;
    });
    if (!part.is_code || found == marked.end()) continue;
    const Marked& image = found->second;
    // The marker is in the markup only when the code is written as an element.
    const std::size_t at = out.markup.find(kMarker, piece);
    if (at == std::string::npos) continue;
    AltSpan span{image.code_id, at, 0, !image.alt};
    if (image.alt) {
      const std::string text = types::escape_markup(*image.alt, true);
      out.markup.replace(at, kMarker.size(), text);
      span.length = text.size();
    } else {
      span.start = at - kAltStart.size();
      out.markup.erase(span.start, kAltStart.size() + kMarker.size() + 1);  // and the quote
    }
    out.alt_spans.push_back(std::move(span));
  }
  return out;
}

void put_alt_text(std::string& markup, const AltSpan& span, std::string_view text) {
  markup.replace(span.start, span.length,
                 span.whole_attribute ? attribute_text(text) : types::escape_markup(text, true));
}

}  // namespace pavix::exporters
