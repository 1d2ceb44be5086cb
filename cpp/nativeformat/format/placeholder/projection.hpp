// Projection: runtime placeholders (and, on request, inline codes) become tokens such as
// "{PAVIX_P1}" backed by tag-map entries that carry everything needed to restore them.
#pragma once

#include <string>
#include <string_view>

#include "placeholder/detect.hpp"
#include "placeholder/tagged_text.hpp"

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

// Projects one tagged text, first undoing any earlier projection of it.
PlaceholderResult<Projection> project_tagged_text(const TaggedText& input,
                                                  const ProjectionSettings& settings);

// Projects the runtime placeholders of a plain text.
PlaceholderResult<Projection> project_text_placeholders(std::string_view text,
                                                        const PlaceholderOptions& options);

}  // namespace pavix::placeholder
