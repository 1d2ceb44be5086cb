#include "matching/carried_translation.hpp"

#include <algorithm>
#include <vector>

#include "matching/projected_token.hpp"
#include "placeholder/catalogue.hpp"
#include "placeholder/error.hpp"
#include "placeholder/projection_format.hpp"
#include "placeholder/reform.hpp"
#include "placeholder/unit_operations.hpp"

namespace pavix::matching {
namespace {

bool holds_projection(const unit::TagsRecord& codes) {
  return placeholder::has_placeholder_metadata(codes.source_tag_map) ||
         placeholder::has_placeholder_metadata(codes.target_tag_map);
}

// Detection with the syntaxes the source's projection found, in the catalogue's order, so the
// resolved texts are read as their reader read them: a named "%(count)d" that only a
// python-format entry makes a placeholder is renamed for the query as well. The engine's
// defaults when the codes name none. A name the engine does not know throws UnknownSyntax.
placeholder::PlaceholderOptions projection_options(const unit::TagMap& source_codes) {
  std::vector<placeholder::PlaceholderSyntax> found;
  for (const auto& [key, code] : source_codes) {
    for (const auto& [name, value] : code.attributes) {
      if (name == placeholder::kAttrSyntax)
        found.push_back(placeholder::normalize_syntax_name(value));
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  placeholder::PlaceholderOptions options;
  options.auto_detect = found.empty();
  options.syntaxes = std::move(found);
  return options;
}

}  // namespace

CarriedTranslation reformed_translation(std::string_view source, std::string_view target,
                                        std::string_view query,
                                        const placeholder::PlaceholderOptions& options) {
  try {
    placeholder::ReformedText reformed =
        placeholder::reform_candidate_target(source, target, query, options);
    return {std::move(reformed.text), reformed.changed};
  } catch (const placeholder::PlaceholderError&) {
    return {std::nullopt, false};
  }
}

CarriedTranslation carried_translation(std::string_view source, std::string_view target,
                                       const unit::TagsRecord* codes, std::string_view query) {
  static const placeholder::PlaceholderOptions defaults{};
  if (!codes || holds_projected_token(query) || !holds_projection(*codes))
    return reformed_translation(source, target, query, defaults);
  unit::UnitRecord candidate;
  candidate.source = std::string(source);
  candidate.target = std::string(target);
  candidate.tags = *codes;
  placeholder::PlaceholderOptions options;
  try {
    options = projection_options(codes->source_tag_map);
    candidate = placeholder::resolve_data_record(std::move(candidate));
  } catch (const placeholder::PlaceholderError&) {
    return {std::nullopt, false};
  }
  return reformed_translation(candidate.source, *candidate.target, query, options);
}

}  // namespace pavix::matching
