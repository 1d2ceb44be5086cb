// pavixcore.json_regen: JSON i18n regeneration. The run is prepared at construction (the
// locales, the layout of the original's root, the replacement index filled from the
// document, the spooled source member) and written by `write` into the atomic output's
// descriptor; Python only opens that output and logs the tally.
#include <fcntl.h>
#include <nanobind/nanobind.h>
#include <unistd.h>

#include <cerrno>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bindings/io/json_stream_reader.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/json_i18n/leaf_source.hpp"
#include "bindings/regen/unit_replacements.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/io/temporary_file.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/close_if_closable.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/named_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/signals.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "regen/json_regen.hpp"
#include "regen/limits.hpp"

namespace nb = nanobind;
namespace json = pavix::regen::json;
using pavix::json_i18n::binding::OpenedFile;
using pavix::py::Ref;
using Busy = pavix::py::BorrowFlag::Exclusive;

namespace {

const pavix::py::ModuleAttribute kRaiseIfCancelled{"pavix._output.atomic", "raise_if_cancelled"};
// Units indexed between two cancellation tests: a test costs an interpreter call.
constexpr std::size_t kUnitsPerPoll = 64;

using pavix::py::attribute;

std::optional<std::string> optional_text(PyObject* value, const char* expected) {
  if (value == Py_None) return std::nullopt;
  return std::string(pavix::py::utf8_view(value, expected));
}

bool is_instance(PyObject* value, pavix::py::ModelClass cls) {
  Ref type = pavix::py::model_class(cls).get();
  if (!type) pavix::py::throw_pending();
  const int answer = PyObject_IsInstance(value, type.get());
  if (answer < 0) pavix::py::throw_pending();
  return answer == 1;
}

// The components of a unit's recorded path when it is the JSON text of an array of strings,
// read natively; none for anything else, which the interpreter's decoder then judges.
std::optional<std::vector<std::string>> recorded_components(PyObject* text) {
  struct OneChunk final : pavix::io::ChunkSource {
    pavix::io::TextChunk whole;
    bool given = false;
    bool next_chunk(pavix::io::TextChunk& chunk) override {
      if (given) return false;
      given = true;
      chunk = whole;
      return whole.length > 0;
    }
  } source;
  source.whole = {PyUnicode_DATA(text), static_cast<size_t>(PyUnicode_GET_LENGTH(text)),
                  static_cast<int>(PyUnicode_KIND(text))};
  pavix::io::JsonPullReader reader(source);
  std::vector<std::string> components;
  try {
    reader.expect(U"[");
    reader.skip_whitespace();
    if (reader.peek() == U']') {
      reader.take();
    } else {
      for (;;) {
        reader.skip_whitespace();
        if (reader.peek() != U'"') return std::nullopt;
        std::optional<std::string> component =
            pavix::io::decode_json_string(reader.read_raw_value(1, json::kMaxCaptureChars * 4));
        if (!component) return std::nullopt;
        components.push_back(std::move(*component));
        reader.skip_whitespace();
        const char32_t separator = reader.take();
        if (separator == U']') break;
        if (separator != U',') return std::nullopt;
      }
    }
    reader.ensure_finished();
  } catch (const pavix::io::JsonReadError&) {
    return std::nullopt;
  }
  return components;
}

// The encoded path of a unit: its recorded `json_path` when that is an array of strings,
// else its id split at every ".".
std::vector<std::string> unit_components(PyObject* unit_id, PyObject* unit) {
  Ref extensions = attribute(unit, "extensions");
  Ref recorded;
  if (PyDict_Check(extensions.get())) {
    recorded = Ref::borrow(PyDict_GetItemString(extensions.get(), "json_path"));
  } else if (extensions.get() != Py_None) {
    recorded = Ref(PyObject_CallMethod(extensions.get(), "get", "s", "json_path"));
    if (!recorded) pavix::py::throw_pending();
  }
  if (recorded && recorded.get() != Py_None) {
    if (!PyUnicode_Check(recorded.get())) pavix::throw_error(pavix::ErrorCode::json_path_not_str);
    const Py_ssize_t length = PyUnicode_GET_LENGTH(recorded.get());
    if (static_cast<size_t>(length) > json::kMaxCaptureChars)
      pavix::throw_error(pavix::ErrorCode::json_path_too_long);
    if (length > 0) {
      if (auto components = recorded_components(recorded.get())) return std::move(*components);
      nb::object parsed = pavix::io::binding::json_loads(recorded.get());
      if (PyList_Check(parsed.ptr())) {
        std::vector<std::string> components;
        bool strings = true;
        for (nb::handle item : parsed) {
          if (!PyUnicode_Check(item.ptr())) {
            strings = false;
            break;
          }
          components.emplace_back(pavix::py::utf8_view(item));
        }
        if (strings) return components;
      }
    }
  }
  std::vector<std::string> components;
  std::string_view id = pavix::py::utf8_view(unit_id);
  for (;;) {
    const size_t dot = id.find('.');
    components.emplace_back(id.substr(0, dot));
    if (dot == std::string_view::npos) break;
    id.remove_prefix(dot + 1);
  }
  return components;
}

// A run's methods read the original and the document while the interpreter lock can change
// hands (file reads, the cancellation poll), so each takes the run's busy mark: a close()
// from another thread meanwhile gets "Already borrowed" and leaves the run as it was.
class JsonRegeneration {
 public:
  JsonRegeneration(nb::handle document, nb::handle original, nb::handle target_locale,
                   nb::handle indent, nb::handle cancellation)
      : original_(nb::borrow(original)) {
    const Busy busy(borrow_);
    try {
      prepare(document, target_locale, indent, cancellation);
    } catch (...) {
      // A streaming document is consumed by the run, also when it fails before reading it
      // (once read, `fill_index` has closed it).
      if (!items_taken_) {
        try {
          if (!is_instance(document.ptr(), pavix::py::ModelClass::base_structure)) {
            if (Ref items{PyObject_GetAttrString(document.ptr(), "items")})
              pavix::py::close_if_closable(items.get());
          }
        } catch (...) {
        }
        PyErr_Clear();
      }
      throw;
    }
  }

  // Writes the regenerated file into `output`; returns (values replaced, units of the
  // document whose path no value of the original had, the id of the first of those that has
  // a translation, or None, non-string leaves left as they were).
  nb::tuple write(nb::handle output) {
    const Busy busy(borrow_);
    if (!index_) pavix::throw_error(pavix::ErrorCode::json_regeneration_closed);
    const pavix::io::binding::WriterTarget into(output);
    const int descriptor = into.descriptor();
    OpenedFile file(original_);
    const json::WrittenValues written = file.run([&] {
      json::DescriptorSink sink(descriptor);
      const json::WrittenValues values =
          json::write_document(file.reader(), sink, plan_, *index_, options_);
      sink.flush();
      return values;
    });
    file.close();
    const size_t unmet = pavix::json_i18n::binding::translated([&] { return index_->unmet(); });
    const std::optional<std::string> unplaced =
        pavix::json_i18n::binding::translated([&] { return index_->first_unplaced(); });
    nb::object first = nb::none();
    if (unplaced) first = nb::str(unplaced->data(), unplaced->size());
    return nb::make_tuple(written.applied, unmet, first, written.skipped);
  }

  void close() {
    const Busy busy(borrow_);
    std::unique_ptr<json::ReplacementIndex> index = std::move(index_);
    if (index) index->close();
  }

 private:
  void prepare(nb::handle document, nb::handle target_locale, nb::handle indent,
               nb::handle cancellation) {
    pavix::json_i18n::binding::expect_path(original_);
    if (!PyLong_Check(indent.ptr())) pavix::py::throw_expected("int", indent.ptr());
    int overflow = 0;
    const long long wanted = PyLong_AsLongLongAndOverflow(indent.ptr(), &overflow);
    if (wanted == -1 && PyErr_Occurred()) pavix::py::throw_pending();
    options_.indent = json::normalize_indent(overflow > 0   ? json::kMaxIndent + 1
                                             : overflow < 0 ? 0
                                                            : wanted);
    options_.limits = pavix::json_i18n::binding::current_limits();
    // Every 64 values or units, with the lock held: a turn for the threads waiting for it and
    // for the handlers of arrived signals (Ctrl-C), then the cancellation test.
    nb::object event = nb::borrow(cancellation);
    poll_ = [event] {
      pavix::py::between_batches();
      if (!event.is_none()) pavix::py::current_value(kRaiseIfCancelled)(event);
    };
    options_.poll = &poll_;

    // The locales written.
    if (!target_locale.is_none() && !PyUnicode_Check(target_locale.ptr()))
      pavix::py::throw_expected("str or None", target_locale.ptr());
    Ref document_locale = attribute(document.ptr(), "target_locale");
    nb::object requested = nb::borrow(target_locale);
    if (requested.is_none() || PyUnicode_GET_LENGTH(requested.ptr()) == 0)
      requested = nb::borrow(document_locale.get());
    std::vector<std::string> declared;
    for (nb::handle locale : nb::borrow(attribute(document.ptr(), "target_locales").get()))
      declared.emplace_back(pavix::py::utf8_view(locale));
    plan_.locales = json::target_locales(optional_text(requested.ptr(), "str or None"), declared,
                                         optional_text(document_locale.get(), "str or None"));
    const std::string source_locale(
        pavix::py::utf8_view(attribute(document.ptr(), "source_locale").get()));
    const std::set<std::string> watched = json::watched_root_names(source_locale, plan_.locales);

    // The layout of the root, and the reader's own rule for a multilingual file.
    {
      OpenedFile file(original_);
      plan_.layout = file.run([&] {
        return json::inspect_root(file.reader(), options_.limits, source_locale, watched,
                                  options_.poll);
      });
      file.close();
    }
    bool read_as_multilingual = false;
    {
      OpenedFile file(original_);
      read_as_multilingual = file.run([&] {
        return pavix::json_i18n::inspect_locale_roots(file.reader(), options_.limits).size() >= 2;
      });
      file.close();
    }
    // Also multilingual: a source member that holds an object, with a target locale that
    // stands at the root (as a text or null, say) or that the document declares. The reader
    // read such a file as one tree, so its units' paths begin with the source member's name.
    plan_.multilingual =
        read_as_multilingual || json::is_multilingual(plan_.layout, declared, plan_.locales);
    if (plan_.multilingual && !read_as_multilingual) rooted_in_ = plan_.layout.source->name;
    if (plan_.multilingual) plan_.clones = json::clone_locales(plan_.layout, plan_.locales);

    // The replacement index, one slot per locale written.
    nb::list slots;
    if (plan_.multilingual) {
      for (const std::string& locale : plan_.locales) slots.append(pavix::py::to_str(locale));
    } else {
      slots.append(requested);
    }
    index_ = pavix::json_i18n::binding::translated(
        [&] { return std::make_unique<json::ReplacementIndex>(slots.size()); });
    fill_index(document, slots);

    // The source member that missing locales are cloned from.
    if (!plan_.clones.empty()) {
      if (!plan_.layout.source || !plan_.layout.source->is_object)
        pavix::throw_error(pavix::ErrorCode::json_source_root_unavailable);
      OpenedFile file(original_);
      file.run([&] {
        pavix::io::writing_in_folder(pavix::io::temporary_directory(), [&] {
          const int spool = ::open(index_->source_root_path().c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          if (spool < 0) throw pavix::OSError(errno, pavix::io::os_error_text(errno));
          try {
            json::DescriptorSink sink(spool);
            json::spool_source_root(file.reader(), options_.limits, *plan_.layout.source, sink,
                                    options_.poll);
            sink.flush();
          } catch (...) {
            ::close(spool);
            throw;
          }
          if (::close(spool) != 0) throw pavix::OSError(errno, pavix::io::os_error_text(errno));
        });
      });
      file.close();
    }
  }

  // A unit of a file read as one tree whose locale members are written: one under the
  // source member takes the path inside it; the text of a target member that a copy of the
  // source member replaces has no place of its own and is left out; any other unit stays
  // as it is (a translation of it has no place, and the run says so).
  bool inside_locale_member(std::vector<std::string>& components) const {
    if (components.size() >= 2 &&
        json::root_key(components.front()) == json::root_key(*rooted_in_)) {
      components.erase(components.begin());
      return true;
    }
    if (components.size() == 1) {
      for (const std::size_t clone : plan_.clones)
        if (json::root_key(plan_.locales[clone]) == json::root_key(components.front()))
          return false;
    }
    return true;
  }

  void fill_index(nb::handle document, const nb::list& slots) {
    items_taken_ = true;
    const Ref document_locale = attribute(document.ptr(), "target_locale");
    Ref items;
    if (is_instance(document.ptr(), pavix::py::ModelClass::base_structure)) {
      items = Ref(PyObject_CallMethod(attribute(document.ptr(), "data").get(), "items", nullptr));
    } else {
      items = attribute(document.ptr(), "items");
    }
    if (!items) pavix::py::throw_pending();
    try {
      Ref iterator(PyObject_GetIter(items.get()));
      if (!iterator) pavix::py::throw_pending();
      std::vector<std::optional<std::string>> texts(slots.size());
      for (size_t count = 0;; ++count) {
        if (poll_ && count % kUnitsPerPoll == 0) poll_();
        Ref item(PyIter_Next(iterator.get()));
        if (!item) {
          if (PyErr_Occurred()) pavix::py::throw_pending();
          break;
        }
        if (!PyTuple_Check(item.get()) || PyTuple_GET_SIZE(item.get()) != 2 ||
            !PyUnicode_Check(PyTuple_GET_ITEM(item.get(), 0)) ||
            !is_instance(PyTuple_GET_ITEM(item.get(), 1), pavix::py::ModelClass::data))
          pavix::throw_error(pavix::ErrorCode::document_item_shape);
        PyObject* unit_id = PyTuple_GET_ITEM(item.get(), 0);
        PyObject* unit = PyTuple_GET_ITEM(item.get(), 1);
        std::vector<std::string> components;
        std::string path;
        bool inside = true;
        // A text UTF-8 cannot encode (a lone surrogate) is refused by the unit's id.
        pavix::py::naming_unencodable_unit(unit_id, [&] {
          components = unit_components(unit_id, unit);
          inside = !rooted_in_ || inside_locale_member(components);
          if (!inside) return;
          path = json::encode_path(components);
          for (size_t slot = 0; slot < texts.size(); ++slot) {
            Ref text = pavix::regen::target_text(unit, slots[slot].ptr(), document_locale.get(),
                                                 pavix::py::utf8_view(unit_id));
            texts[slot] = optional_text(text.get(), "str or None");
          }
        });
        if (!inside) continue;
        const std::string id(pavix::py::utf8_view(unit_id));
        pavix::json_i18n::binding::translated([&] { index_->add(path, texts, id); });
      }
    } catch (...) {
      try {
        pavix::py::close_if_closable(items.get());
      } catch (...) {
      }
      throw;
    }
    pavix::py::close_if_closable(items.get());
  }

  pavix::py::BorrowFlag borrow_;
  nb::object original_;
  bool items_taken_ = false;
  json::Poll poll_;
  json::WriterOptions options_;
  json::DocumentPlan plan_;
  // The source member's name, when the reader read the file as one tree but the locale
  // members are written: the units' paths then begin with it.
  std::optional<std::string> rooted_in_;
  std::unique_ptr<json::ReplacementIndex> index_;
};

}  // namespace

PAVIX_BINDINGS(json_regen) {
  nb::module_ sub = pavix::bind::submodule(m, "json_regen", "Regeneration of JSON i18n files");
  sub.attr("MAX_TARGET_LOCALES") = json::kMaxTargetLocales;
  sub.attr("MAX_LOCALE_CHARS") = json::kMaxLocaleChars;
  sub.attr("MAX_INDENT") = json::kMaxIndent;
  sub.attr("MAX_JSON_DEPTH") = json::kMaxJsonDepth;
  sub.attr("MAX_CAPTURE_CHARS") = json::kMaxCaptureChars;
  nb::class_<JsonRegeneration>(sub, "JsonRegeneration")
      .def(nb::init<nb::handle, nb::handle, nb::handle, nb::handle, nb::handle>(),
           nb::arg("document"), nb::arg("original"), nb::arg("target_locale").none(),
           nb::arg("indent"), nb::arg("cancellation").none())
      .def("__enter__", [](nb::handle self) { return nb::borrow(self); })
      .def(
          "__exit__",
          [](JsonRegeneration& self, nb::handle, nb::handle, nb::handle) {
            self.close();
            return false;
          },
          nb::arg("exc_type").none(), nb::arg("exc_value").none(), nb::arg("traceback").none())
      .def("write", &JsonRegeneration::write, nb::arg("output"))
      .def("close", &JsonRegeneration::close);
}
