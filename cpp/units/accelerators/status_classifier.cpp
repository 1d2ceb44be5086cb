/*
 * Turns a status word into its code by a linear search of a fixed table, in which several words
 * can share one code.
 */
#include "accelerators/status_classifier.hpp"

#include <utility>

namespace pavix::accelerators {
namespace {

constexpr std::pair<std::string_view, int> kStatusWords[] = {
    {"approved", 1},     {"signed-off", 1}, {"final", 1},    {"reviewed", 2}, {"review", 2},
    {"translated", 3},   {"complete", 3},   {"new", 4},      {"draft", 5},    {"notapproved", 5},
    {"not-approved", 5}, {"unapproved", 5}, {"rejected", 6},
};

}  // namespace

// "draft" gives 5, while "Draft" and an empty text match nothing and give 0.
int status_code(std::string_view value) noexcept {
  for (const auto& [word, code] : kStatusWords)
    if (value == word) return code;
  return 0;
}

}  // namespace pavix::accelerators
