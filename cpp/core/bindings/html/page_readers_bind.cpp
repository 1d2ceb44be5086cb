// pavixcore.page_readers: the unit streams of HtmlExtractor and IdmlExtractor, the IDML
// package limits and name checks. pavix.parsers.html.extraction and
// pavix.parsers.idml.extraction forward to these names.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include "bindings/html/page_materialize.hpp"
#include "bindings/html/page_unit_stream.hpp"
#include "bindings/idml/story_unit_stream.hpp"
#include "html/pending_spool.hpp"
#include "idml/preflight.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
namespace py = pavix::py;

namespace {

// Gives a stream class Python's iterator protocol and a close() method, built on its own next(),
// close() and borrow().
template <class Stream>
void bind_iteration(nb::class_<Stream>& cls) {
  py::bind_iterator(cls, [](Stream& self) {
    // Held until the step returns: PageUnitStream::next() releases the interpreter lock while it
    // parses, and another Python thread could enter the same stream meanwhile.
    const py::BorrowFlag::Exclusive busy(self.borrow());
    return self.next();
  });
  cls.def("close", [](Stream& self) {
    // Takes the same borrow as a step, so the pass is not closed while next() is using it on
    // another thread.
    const py::BorrowFlag::Exclusive busy(self.borrow());
    self.close();
  });
}

}  // namespace

PAVIX_BINDINGS(page_readers) {
  nb::module_ sub =
      pavix::bind::submodule(m, "page_readers", "HTML pages and IDML packages read as units");
  nb::class_<pavix::html::binding::PageUnitStream> pages(sub, "PageUnitStream");
  pages.def(nb::init<nb::object, nb::handle>(), nb::arg("extractor"),
            nb::arg("projection").none() = nb::none());
  bind_iteration(pages);
  // Opens and closes a stream of its own over the extractor, so callers pass the extractor and not
  // a PageUnitStream.
  sub.def("materialize_page", &pavix::html::binding::materialize_page, nb::arg("extractor"),
          nb::arg("options"), nb::arg("native_syntax"), nb::arg("bar").none());
  nb::class_<pavix::idml::binding::StoryUnitStream> stories(sub, "StoryUnitStream");
  stories.def(nb::init<nb::object>(), nb::arg("extractor"));
  bind_iteration(stories);

  // These attributes are copies for Python to read; assigning to one does not change the limit the
  // C++ code uses.
  sub.attr("MAX_SPOOL_BYTES") = pavix::html::kMaxSpoolBytes;
  sub.attr("MAX_ZIP_ENTRIES") = pavix::idml::kMaxZipEntries;
  sub.attr("MAX_COMPRESSED_BYTES") = pavix::idml::kMaxCompressedBytes;
  sub.attr("MAX_UNCOMPRESSED_BYTES") = pavix::idml::kMaxUncompressedBytes;
  sub.attr("MAX_MEMBER_BYTES") = pavix::idml::kMaxMemberBytes;
  sub.attr("MAX_STORY_BYTES") = pavix::idml::kMaxStoryBytes;
  sub.attr("MAX_COMPRESSION_RATIO") = pavix::idml::kMaxCompressionRatio;
  sub.attr("MAX_MEMBER_NAME_BYTES") = pavix::idml::kMaxMemberNameBytes;
  // Gives nothing back on success, so a refused name can show only as an exception.
  sub.def(
      "validate_member_name",
      [](nb::handle name) { pavix::idml::validate_member_name(py::utf8_view(name)); },
      nb::arg("name"));
  // Unlike the check above, this hands its answer back to Python.
  sub.def(
      "is_story", [](nb::handle name) { return pavix::idml::is_story(py::utf8_view(name)); },
      nb::arg("name"));
}
