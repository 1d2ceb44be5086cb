// The units of an in-memory document by the PO identity their extensions carry ("po_msgctxt",
// "po_msgid", "gettext_index"): a catalogue read back from XLIFF or TMX keeps its entries'
// identities there while its ids are the converter's ("po-3", "po-2[1]"), not the PO reader's.
// A unit under the reader's id is taken unless it carries another entry's identity: ids such
// as "po-3" count entries, and an entry added to the catalogue since shifts them.
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pavix/py/pyref.hpp"

namespace pavix::regen {

class PoIdentityAliases {
 public:
  // `units`: the document's dict of units; read on the first lookup.
  explicit PoIdentityAliases(PyObject* units) : units_(pavix::py::Ref::borrow(units)) {}

  // The id to ask for the entry's form: `reader_id` when the document's unit of that id
  // carries this identity or none, else the first unit carrying it; a null Ref when no unit
  // does (the entry keeps its line).
  pavix::py::Ref choose(PyObject* reader_id, const std::optional<std::string>& msgctxt,
                        std::string_view msgid, std::uint32_t form);

 private:
  void index();

  pavix::py::Ref units_;
  bool indexed_ = false;
  std::unordered_map<std::string, pavix::py::Ref> ids_;
};

}  // namespace pavix::regen
