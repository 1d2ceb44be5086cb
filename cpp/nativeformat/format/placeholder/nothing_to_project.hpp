// A cheap look at a unit before projecting it: most units of a file hold no byte that can begin
// a placeholder of the enabled syntaxes, and projecting them copies their tags and texts only to
// find them unchanged.
#pragma once

#include <cstdint>

#include "placeholder/projection.hpp"
#include "unit/unit_record.hpp"

namespace pavix::placeholder {

// True when projecting `unit` with `settings` is sure to leave it exactly as it is and to
// raise nothing: every projected text is within the input limit, holds no byte that begins a
// placeholder of the syntaxes tried, carries no projection metadata and no code that would
// become a token, and its parts are already as the projection would write them. False means
// only that the full projection must decide.
// With Marks::trusted, a text starts the look for such a byte where its reader saw the first
// (unit::OpenerMark), and one the reader saw none in is not looked through at all.
enum class Marks { ignored, trusted };
bool has_nothing_to_project(const unit::UnitRecord& unit, const ProjectionSettings& settings,
                            Marks marks = Marks::ignored);
// How many texts a trusted mark answered so far (unit_operations.hpp).
std::uint64_t texts_answered_by_marks();

}  // namespace pavix::placeholder
