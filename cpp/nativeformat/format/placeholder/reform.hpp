// Reform: rewrites a translation-memory candidate's target so that its placeholders name
// the arguments of a new query source, or refuses when the placeholder structures differ.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "placeholder/detect.hpp"

namespace pavix::placeholder {

struct ReformedText {
  std::string text;
  bool changed = false;   // at least one key was rewritten
  std::string signature;  // shared by candidate source and query source
};

ReformedText reform_candidate_target(std::string_view candidate_source,
                                     std::string_view candidate_target,
                                     std::string_view query_source,
                                     const PlaceholderOptions& options);

// The same reform, none where reform_candidate_target raises that the placeholders do not
// correspond; other errors of the engine (an output past its size bound) still raise.
std::optional<ReformedText> try_reform_candidate_target(std::string_view candidate_source,
                                                        std::string_view candidate_target,
                                                        std::string_view query_source,
                                                        const PlaceholderOptions& options);

// Whether every placeholder of `candidate_target` has its argument in `candidate_source`, of
// its role and a value type the source's takes: what a reform for any query asks first. A
// target for which this is false is refused for every query.
bool target_maps_to_source(std::string_view candidate_source, std::string_view candidate_target,
                           const PlaceholderOptions& options);

}  // namespace pavix::placeholder
