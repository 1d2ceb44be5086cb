// The projection switches of a call (a ProjectionOptions of pavix._reading.projection) as
// every reader binding of both extensions reads them: its class checked once, then its fields
// by their position in the record's table, never by attribute name.
#pragma once

#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace pavix::nativeformat {

// The fields of ProjectionOptions in the order of its table
// (core/bindings/parsers/projection_record_table.cpp), which asserts at compile time that it
// declares these names in this order.
#define PAVIX_PROJECTION_FIELDS(X) \
  X(include_tags)                  \
  X(tag_syntax)                    \
  X(unsupported_tags)              \
  X(runtime_placeholders)          \
  X(inline_placeholders)           \
  X(placeholder_syntaxes)

#define PAVIX_PROJECTION_FIELD_ENUM(name) name,
enum class ProjectionField : std::size_t {
  PAVIX_PROJECTION_FIELDS(PAVIX_PROJECTION_FIELD_ENUM) count
};
#undef PAVIX_PROJECTION_FIELD_ENUM

#define PAVIX_PROJECTION_FIELD_NAME(name) #name,
inline constexpr std::array<std::string_view, static_cast<std::size_t>(ProjectionField::count)>
    kProjectionFieldNames{PAVIX_PROJECTION_FIELDS(PAVIX_PROJECTION_FIELD_NAME)};
#undef PAVIX_PROJECTION_FIELD_NAME

// The values a ProjectionOptions held when it was read (strong references).
class ProjectionRecord {
 public:
  const nanobind::object& operator[](ProjectionField field) const {
    return values_[static_cast<std::size_t>(field)];
  }

  // True when the record says so: the switches hold exactly True or False (the class
  // checks them when the record is made).
  bool is_true(ProjectionField field) const { return (*this)[field].ptr() == Py_True; }

 private:
  friend ProjectionRecord read_projection_record(nanobind::handle, const char*);
  std::array<nanobind::object, static_cast<std::size_t>(ProjectionField::count)> values_;
};

// Every field of `options`, which must be exactly the package's ProjectionOptions (the class
// its module holds now): anything else raises the TypeError "<expected> object expected;
// got <type>".
ProjectionRecord read_projection_record(nanobind::handle options, const char* expected);

}  // namespace pavix::nativeformat
