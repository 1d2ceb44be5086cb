// The interpreter objects the placeholder functions return: the finished records of
// pavix.placeholders for the package, and the plain tuples of the native functions.
// Everything here runs with the interpreter lock held and throws nanobind::python_error.
#pragma once

#include <nanobind/nanobind.h>

#include <vector>

#include "placeholder/canonical.hpp"
#include "placeholder/occurrence.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/reform.hpp"

namespace pavix::nativeformat {

// A tuple of PlaceholderOccurrence records, with the cached enumeration members.
nanobind::object occurrence_records(const std::vector<placeholder::PlaceholderOccurrence>& found);
// A list of 9-tuples (syntax, role and value type by name).
nanobind::object occurrence_tuples(const std::vector<placeholder::PlaceholderOccurrence>& found);

// A PlaceholderProjection, or the 4-tuple (text, tag_map, parts, token_prefix).
nanobind::object projection_record(const placeholder::Projection& projection);
nanobind::object projection_tuple(const placeholder::Projection& projection);

// A CanonicalPlaceholderText, or the 2-tuple (text, signature).
nanobind::object canonical_record(const placeholder::CanonicalText& canonical);
nanobind::object canonical_tuple(const placeholder::CanonicalText& canonical);

// A ReformedTarget, or the 3-tuple (text, changed, signature).
nanobind::object reformed_record(const placeholder::ReformedText& reformed);
nanobind::object reformed_tuple(const placeholder::ReformedText& reformed);

}  // namespace pavix::nativeformat
