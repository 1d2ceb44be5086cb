#include "exporters/html_image_alts.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "pavix/text/interpreter_space.hpp"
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

// Writes the comments and instructions of a block beside their codes as the block's markup is
// rendered piece by piece, each once.
class KeptPlacer {
 public:
  KeptPlacer(const std::vector<html::KeptMarkup>& kept, std::string& markup)
      : kept_(kept), markup_(markup), written_(kept.size(), false) {}

  // Before the code `reference`: into the white space the text piece before it (from `text`)
  // ends with, as much of it as stood between them; without one, where the markup ends.
  void before_code(std::string_view reference, std::optional<std::size_t> text) {
    std::vector<std::pair<std::size_t, std::size_t>> places;  // (kept, markup offset)
    for (std::size_t at = 0; at < kept_.size(); ++at) {
      if (written_[at] || kept_[at].after_code || kept_[at].code_id != reference) continue;
      written_[at] = true;
      std::size_t offset = markup_.size();
      if (text) {
        const std::string_view run = std::string_view(markup_).substr(*text);
        std::size_t from = html::trim_end(run).size();
        while (run.size() - from > kept_[at].space) {
          const std::size_t length = text::interpreter_space_length_at(run, from);
          if (length == 0) break;
          from += length;
        }
        offset = *text + from;
      }
      places.emplace_back(at, offset);
    }
    insert(places);
  }

  // The ones after the code `reference` wait for what follows it.
  void follow(std::string_view reference) {
    for (std::size_t at = 0; at < kept_.size(); ++at) {
      if (written_[at] || !kept_[at].after_code || kept_[at].code_id != reference) continue;
      written_[at] = true;
      following_.push_back(at);
    }
  }

  // The ones waiting after a code: into the white space the text piece after it (from `text`)
  // starts with, as much of it as stood between them; without one, where the markup ends.
  void after_code(std::optional<std::size_t> text) {
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (const std::size_t at : following_) {
      std::size_t offset = markup_.size();
      if (text) {
        const std::string_view run = std::string_view(markup_).substr(*text);
        std::size_t to = 0;
        while (to < run.size()) {
          const std::size_t length = text::interpreter_space_length_at(run, to);
          if (length == 0 || to + length > kept_[at].space) break;
          to += length;
        }
        offset = *text + to;
      }
      places.emplace_back(at, offset);
    }
    following_.clear();
    insert(places);
  }

  // What no code of the translation placed stays all the same, at its end.
  void rest() {
    for (std::size_t at = 0; at < kept_.size(); ++at) {
      if (!written_[at]) markup_ += kept_[at].markup;
    }
  }

 private:
  // In document order: none goes after one that follows it (one met between texts goes with
  // the white space the next keeps); the last is put in first, so that the others stay where
  // they were found and ones at the same offset keep their order.
  void insert(const std::vector<std::pair<std::size_t, std::size_t>>& places) {
    std::size_t limit = markup_.size();
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
      limit = std::min(limit, place->second);
      markup_.insert(limit, kept_[place->first].markup);
    }
  }

  const std::vector<html::KeptMarkup>& kept_;
  std::string& markup_;
  std::vector<bool> written_;
  std::vector<std::size_t> following_;
};

// Takes the marked alt text of `image` out of the piece of markup written from `piece` on, and
// notes its range.
void note_alt_span(BlockMarkup& out, std::size_t piece, const Marked& image) {
  // The marker is in the markup only when the code is written as an element.
  const std::size_t at = out.markup.find(kMarker, piece);
  if (at == std::string::npos) return;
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

}  // namespace

BlockMarkup render_block_markup(types::Segment segment, const std::vector<std::string>& image_codes,
                                const std::vector<html::KeptMarkup>& kept) {
  std::vector<std::pair<std::string, Marked>> marked;
  for (auto& [reference, code] : segment.codes) {
    if (std::find(image_codes.begin(), image_codes.end(), code.id) == image_codes.end()) continue;
    if (std::optional<Marked> done = mark(code)) marked.emplace_back(reference, std::move(*done));
  }
  using types::TagSyntax;
  const types::SegmentRenderer renderer(segment, TagSyntax::Html, TagSyntax::Html,
                                        types::UnsupportedPolicy::Error);
  BlockMarkup out;
  KeptPlacer kept_markup(kept, out.markup);
  std::optional<std::size_t> text_piece;  // where the piece before starts, when it is text
  for (std::size_t index = 0; index < renderer.size(); ++index) {
    const types::Part& part = segment.parts[index];
    if (part.is_code) {
      kept_markup.after_code(std::nullopt);
      // A copy made here: GCC 12 otherwise takes an unset start for an uninitialised one.
      kept_markup.before_code(part.value, text_piece ? std::optional(*text_piece) : std::nullopt);
    }
    const std::size_t piece = out.markup.size();
    renderer.append_piece(out.markup, index);
    if (!part.is_code) {
      kept_markup.after_code(piece);
      text_piece = piece;
      continue;
    }
    text_piece.reset();
    const auto found = std::find_if(marked.begin(), marked.end(), [&part](const auto& entry) {
      return entry.first == part.value;
    });
    if (found != marked.end()) note_alt_span(out, piece, found->second);
    kept_markup.follow(part.value);
  }
  kept_markup.after_code(std::nullopt);
  kept_markup.rest();
  return out;
}

void put_alt_text(std::string& markup, const AltSpan& span, std::string_view text) {
  markup.replace(span.start, span.length,
                 span.whole_attribute ? attribute_text(text) : types::escape_markup(text, true));
}

}  // namespace pavix::exporters
