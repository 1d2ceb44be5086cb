// Projection: runtime placeholders (and, on request, inline codes) become tokens such as
// "{PAVIX_P1}" backed by tag-map entries that carry everything needed to restore them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "placeholder/detect.hpp"
#include "placeholder/source_numbering.hpp"
#include "placeholder/tagged_text.hpp"
#include "unit/packed_tags.hpp"

namespace pavix::placeholder {

struct ProjectionSettings {
  PlaceholderOptions options;
  bool runtime_placeholders = true;
  bool inline_placeholders = false;
  bool project_targets = false;
};

struct Projection {
  std::string text;
  unit::TagMap tag_map;
  unit::SegmentParts parts;
  std::string token_prefix;
};

// Projects one tagged text, first undoing any earlier projection of it. `unprojected_texts`
// stay beside it as they are (see choose_token_prefix). A target is projected with its
// source's `numbering`: the source's prefix, and the source's token for each placeholder
// standing for a source placeholder's argument. Every failure throws PlaceholderError and
// leaves no partial result.
Projection project_tagged_text(const TaggedText& input, const ProjectionSettings& settings,
                               std::span<const std::string_view> unprojected_texts = {},
                               const SourceNumbering* numbering = nullptr);

// project_tagged_text for a text without inline codes (no parts, empty tag map), read where
// it stands instead of copied.
Projection project_plain_text(std::string_view text, const ProjectionSettings& settings,
                              std::span<const std::string_view> unprojected_texts = {},
                              const SourceNumbering* numbering = nullptr);

// project_plain_text for a text scanned already (scan_placeholders_from with
// DateDirectives::each_a_placeholder: its placeholders are taken from `scanned`, which is left
// unspecified), its tokens made with `prefix`, its codes and parts written into `packed`
// (emptied first) one by one, as packing the projection's map and parts writes them
// (unit/packed_tags.hpp), and `text` replaced by the projected text; false, with the text as
// it was and `packed` empty, when nothing was projected. A target is numbered by its source's
// `numbering`; with `numbering_made`, the numbering the targets of this text (a source) take
// is made there (reset first), whatever was projected. Nothing throws that the scan did not.
bool project_scanned_text_packed(std::string& text, ScannedText& scanned,
                                 const ProjectionSettings& settings, std::string_view prefix,
                                 unit::PackedTextCodes& packed,
                                 const SourceNumbering* numbering = nullptr,
                                 SourceNumbering* numbering_made = nullptr);

// A text's code as its reader gave it, viewed where it lies (a tag map's entry, or a reader's
// own record of the code); its key is what code parts name.
using CodeAsRead = unit::PackedCodeFields<unit::StringPairs>;
// A part of such a text: a run of text, or the key of a code.
struct PartAsRead {
  bool code = false;
  std::string_view value;
};

// Whether a text's codes are as a reader gives them: code parts naming each entry of the map
// once (no key repeated), no entry with a projection attribute, text parts neither empty nor
// side by side that spell `text`. Undoing a projection leaves such a text as it is.
bool codes_as_read(std::string_view text, const unit::SegmentParts& parts,
                   const unit::TagMap& tag_map);
bool codes_as_read(std::string_view text, std::span<const PartAsRead> parts,
                   std::span<const CodeAsRead> codes);

// project_tagged_text for a text whose codes are as read (codes_as_read), its codes and parts
// written into `packed` (emptied first) as packing the projection's map and parts writes them:
// the map's entries in their order, each inline code with its token's attributes, then the
// placeholders found. Returns whether anything was projected, `text` then being the
// projected text; otherwise `packed` holds the codes and parts as they came.
bool project_coded_text_packed(std::string& text, const unit::SegmentParts& parts,
                               const unit::TagMap& tag_map, const ProjectionSettings& settings,
                               unit::PackedTextCodes& packed);
// The same over codes and parts viewed where their reader keeps them.
bool project_coded_text_packed(std::string& text, std::span<const PartAsRead> parts,
                               std::span<const CodeAsRead> codes,
                               const ProjectionSettings& settings, unit::PackedTextCodes& packed);

// Projects the runtime placeholders of a plain text.
Projection project_text_placeholders(std::string_view text, const PlaceholderOptions& options);

}  // namespace pavix::placeholder
