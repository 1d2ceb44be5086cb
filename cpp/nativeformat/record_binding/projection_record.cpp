/*
 * Checks the class of the options object before reading its fields by index into a record that
 * owns them.
 */
#include "record_binding/projection_record.hpp"

#include "pavix/py/argument_checks.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record_argument.hpp"

namespace pavix::nativeformat {

ProjectionRecord read_projection_record(nanobind::handle options, const char* expected) {
  // Static, so this is constructed once, while current_value runs on each call.
  static const py::ModuleAttribute record{"pavix._reading.projection", "ProjectionOptions"};
  py::expect_record(options.ptr(), py::current_value(record).ptr(), expected);
  ProjectionRecord read;
  // One index serves both sides, so ProjectionField must keep the record table's order.
  for (std::size_t i = 0; i < read.values_.size(); ++i)
    read.values_[i] = py::read_field(options, i);
  return read;
}

}  // namespace pavix::nativeformat
