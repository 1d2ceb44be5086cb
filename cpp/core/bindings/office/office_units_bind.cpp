// pavixcore.office: the built-in reader of DOCX and PPTX packages. A unit stream walks the
// selected parts with the interpreter lock released, one part at a time, and hands out each
// unit as an _OfficeUnit of pavix.office.backend whose Data carries the office extensions.
#include <nanobind/nanobind.h>

#include <cstddef>
#include <optional>
#include <string>

#include "bindings/inline_codes/segment_records.hpp"
#include "bindings/office/office_options_of.hpp"
#include "office/office_options.hpp"
#include "office/unit_extraction.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/keyword_call.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace pavix::office::binding {
namespace {

const py::ModuleAttribute& kData = py::model_class(py::ModelClass::data);
const py::ModuleAttribute& kMeta = py::model_class(py::ModelClass::meta);
const py::ModuleAttribute& kStatus = py::model_class(py::ModelClass::translation_status);
const py::ModuleAttribute kOfficeUnit{"pavix.office.backend", "_OfficeUnit"};

// Data filled natively when the class is the record engine's own; meta, targets, comments
// and the rest keep the defaults a keyword call omitting them gives.
const record::NativeFields kDataFields{"Data", {"source", "status", "extensions", "tags"}};
const py::ModuleAttribute kTags{"pavix.data.structure", "Tags"};

class UnitStream {
 public:
  UnitStream(nb::handle path, nb::handle file_format, nb::handle fingerprint, nb::handle options)
      : format_(py::to_str(py::utf8_view(file_format))),
        fingerprint_(py::to_str(py::utf8_view(fingerprint))),
        reader_(py::utf8_copy(path), py::utf8_copy(file_format), options_of(options)) {}

  // A call while another thread's call reads a part without the lock fails with "Already
  // borrowed".
  nb::object next() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    while (at_ >= units_.size()) {
      at_ = 0;
      const bool more = py::run_released([&] { return reader_.next_part(units_); });
      if (!more) return {};
      if (!units_.empty()) load_classes();
    }
    OfficeUnitRecord& unit = units_[at_++];
    if (at_ == 1) {
      // Every unit of a part shares its part and container texts.
      part_ = py::to_str(unit.part);
      container_ = py::to_str(unit.container);
    }
    nb::dict extensions;
    set_item(extensions, keys_.input_format, format_);
    set_item(extensions, keys_.format, format_);
    set_item(extensions, keys_.part, part_);
    set_item(extensions, keys_.container, container_);
    set_item(extensions, keys_.fingerprint, fingerprint_);
    for (const auto& [key, value] : unit.extensions)
      set_item(extensions, py::to_str(key), py::to_str(value));
    // A paragraph's fields are its inline codes; a unit without any has no tags.
    nb::object tags = unit.content.structured ? tags_of(unit.content) : nb::none();
    nb::object data;
    if (kDataFields.fits(data_class_.ptr())) {
      PyObject* values[] = {py::to_str(unit.text).release().ptr(), Py_NewRef(unknown_.ptr()),
                            extensions.release().ptr(), tags.release().ptr()};
      data = py::checked(kDataFields.build(data_class_.ptr(), values, 0b1111));
    } else {
      data = data_class_(nb::arg("source") = py::to_str(unit.text), nb::arg("meta") = meta_class_(),
                         nb::arg("status") = unknown_, nb::arg("extensions") = extensions,
                         nb::arg("tags") = tags);
    }
    return unit_class_(py::to_str(unit.unit_id), data, part_, unit.paragraph_index);
  }

  void close() {
    const py::BorrowFlag::Exclusive busy(borrow_);
    reader_.close();
    units_.clear();
    at_ = 0;
  }

 private:
  nb::object tags_of(const inline_codes::SegmentContent& content) {
    if (!records_) records_.emplace();
    nb::object tag_map = records_->tag_map(content);
    nb::object parts = records_->parts(content);
    nb::dict target_map;
    nb::list target_parts;
    static const py::KeywordNames kTagNames{"source_tag_map", "target_tag_map", "source_parts",
                                            "target_parts"};
    return py::checked(
        py::call_by_keywords(py::current_value(kTags).ptr(), kTagNames,
                             {tag_map.ptr(), target_map.ptr(), parts.ptr(), target_parts.ptr()}));
  }

  void load_classes() {
    data_class_ = py::current_value(kData);
    meta_class_ = py::current_value(kMeta);
    unit_class_ = py::current_value(kOfficeUnit);
    unknown_ = py::current_value(kStatus).attr("UNKNOWN");
  }

  static void set_item(nb::dict& dict, nb::handle key, nb::handle value) {
    if (PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()) != 0) pavix::py::throw_pending();
  }

  // The five keys every unit carries, made once.
  struct Keys {
    nb::str input_format{"input_format"};
    nb::str format{"office.format"};
    nb::str part{"office.part"};
    nb::str container{"office.container"};
    nb::str fingerprint{"office.source_fingerprint"};
  };

  Keys keys_;
  nb::str format_;
  nb::str fingerprint_;
  nb::str part_, container_;
  py::BorrowFlag borrow_;
  OfficeUnitReader reader_;
  UnitList units_;
  std::size_t at_ = 0;
  nb::object data_class_, meta_class_, unit_class_, unknown_;
  std::optional<inline_codes::binding::SegmentRecords> records_;
};

}  // namespace
}  // namespace pavix::office::binding

PAVIX_BINDINGS(office) {
  using pavix::office::binding::UnitStream;
  nb::module_ sub =
      pavix::bind::submodule(m, "office", "The built-in reader of DOCX and PPTX packages");
  auto unit_stream_class =
      nb::class_<UnitStream>(sub, "UnitStream")
          .def(nb::init<nb::handle, nb::handle, nb::handle, nb::handle>(), nb::arg("path"),
               nb::arg("file_format"), nb::arg("fingerprint"), nb::arg("options"));
  pavix::py::bind_iterator(unit_stream_class, &UnitStream::next);
  unit_stream_class.def("close", &UnitStream::close);
}
