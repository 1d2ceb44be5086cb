// pavixcore.po_extraction: the PO entry tokenizer, the header reader, the unit-id index and
// the unit stream of PoExtractor. The Python modules pavix.parsers.po.stream and .extraction
// forward to these names.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include "bindings/po_extraction/entry_iterator.hpp"
#include "bindings/po_extraction/unit_stream.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/text.hpp"
#include "po_extraction/limits.hpp"
#include "po_extraction/unit_id_index.hpp"

namespace nb = nanobind;
using namespace pavix::po_extraction;
using namespace pavix::po_extraction::binding;
namespace py = pavix::py;

namespace {

// The unit-id index as an interpreter object (`_PoIdIndex`): a context manager whose exit
// releases the index and its spool.
struct IdIndexObject {
  // Held by value, so the index lives as long as its Python object; __exit__ closes it earlier, at
  // the end of a with block.
  UnitIdIndex index;
};

// Gives both streams the same Python surface. A Stream needs a next() that returns an object,
// invalid at the end, and a close().
template <class Stream>
void bind_stream(nb::class_<Stream>& cls) {
  py::bind_iterator(cls, &Stream::next);
  cls.def("close", &Stream::close);
}

}  // namespace

PAVIX_BINDINGS(po_extraction) {
  nb::module_ sub =
      pavix::bind::submodule(m, "po_extraction", "PO entries, header fields, unit ids, units");
  // The limits are copied into Python objects here, so assigning to one of these attributes from
  // Python does not change the limit the C++ code applies.
  sub.attr("MAX_PO_LINE_BYTES") = kMaxLineBytes;
  sub.attr("MAX_PO_ENTRY_BYTES") = kMaxEntryBytes;
  sub.attr("MAX_PO_ENTRY_LINES") = kMaxEntryLines;
  sub.attr("MAX_REPEATED_FIELDS") = kMaxRepeatedFields;
  sub.attr("MAX_PLURAL_FORMS") = kMaxPluralForms;
  sub.attr("PO_ID_MEMORY_COUNT") = kIdMemoryCount;
  sub.attr("PO_ID_MEMORY_BYTES") = kIdMemoryBytes;

  nb::class_<EntryIterator> entries(sub, "EntryIterator");
  bind_stream(entries);
  // Nothing is opened or converted in this call. A bad path, None included, therefore fails at the
  // first next(), where open_catalogue runs.
  sub.def(
      "iter_po_entries", [](nb::object path) { return EntryIterator(std::move(path)); },
      nb::arg("path").none());
  sub.def("metadata_from_header", &header_metadata, nb::arg("entry").none());

  nb::class_<UnitStream> units(sub, "UnitStream");
  // The constructor takes the extractor object; its attributes are read when the first unit is
  // requested, so changes made before then take effect.
  units.def(nb::init<nb::object>(), nb::arg("extractor"))
      .def_prop_ro("_id_spilled", &UnitStream::id_spilled);
  bind_stream(units);

  // __enter__ returns the same object, and __exit__ returns None, so an exception raised inside
  // the with block carries on to the caller. The three exception arguments accept None because
  // Python passes None for them after a normal exit.
  nb::class_<IdIndexObject>(sub, "PoIdIndex")
      .def(nb::init<>())
      .def("__enter__", [](nb::handle self) { return nb::borrow(self); })
      .def(
          "__exit__",
          [](IdIndexObject& self, nb::handle, nb::handle, nb::handle) { self.index.close(); },
          nb::arg("exc_type").none(), nb::arg("exc_value").none(), nb::arg("traceback").none())
      .def(
          "unique",
          [](IdIndexObject& self, nb::handle preferred) {
            // A named local, so the reader outlives the view that text() returns and that unique()
            // works on.
            py::TextReader texts;
            return py::to_str_keeping_surrogates(self.index.unique(texts.text(preferred)));
          },
          nb::arg("preferred").none())
      .def(
          "_insert",
          [](IdIndexObject& self, nb::handle value) {
            py::TextReader texts;
            return self.index.insert(texts.text(value));
          },
          nb::arg("value").none())
      .def(
          "_next_suffix",
          [](IdIndexObject& self, nb::handle value) {
            py::TextReader texts;
            return self.index.next_suffix(texts.text(value));
          },
          nb::arg("value").none())
      .def("_spill", [](IdIndexObject& self) { self.index.spill(); })
      .def_prop_ro("_spilled", [](const IdIndexObject& self) { return self.index.spilled(); })
      .def_prop_ro("_id_bytes", [](const IdIndexObject& self) { return self.index.memory_bytes(); })
      .def_prop_ro("_ids", [](const IdIndexObject& self) {
        // A new dict is built at each access. Changing it does not affect the index, and reading
        // it repeatedly copies the in-memory ids each time.
        nb::dict ids;
        for (const auto& [id, suffix] : self.index.memory_ids())
          ids[py::to_str_keeping_surrogates(id)] = suffix;
        return ids;
      });
}
