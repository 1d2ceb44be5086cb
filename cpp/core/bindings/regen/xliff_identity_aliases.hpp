// The units of an in-memory XLIFF document by the identity the reader merges copies by: a
// file that holds one unit once per target language (in <file> elements of one `original`)
// is read as one unit, under the id of its first copy, carrying every copy's target. The
// rewriter keys each copy as the reader met it ("1:7" for the second copy of "7"), which the
// document no longer holds; the copy is found here by its resource, its own id and its source.
#pragma once

#include <Python.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "regen/xml_xliff_records.hpp"

namespace pavix::regen {

class XliffIdentityAliases {
 public:
  // `units`: the document's dict of units, or null for a streaming document, whose units are
  // not merged. Read on the first key it lacks.
  explicit XliffIdentityAliases(PyObject* units)
      : units_(units ? pavix::py::Ref::borrow(units) : pavix::py::Ref()) {}

  // `key` (a str) when the document holds it or no unit carries the identity of `place`;
  // else the id of the first unit that does.
  pavix::py::Ref choose(PyObject* key, const xml::XliffUnitPlace& place);

 private:
  void index();

  pavix::py::Ref units_;
  bool indexed_ = false;
  // Resource and unit id, joined by a NUL, to the ids of the units that carry them.
  std::unordered_map<std::string, std::vector<pavix::py::Ref>> ids_;
};

}  // namespace pavix::regen
