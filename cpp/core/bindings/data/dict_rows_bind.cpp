// pavixcore.dict_rows: the flat rows of a streamed document, one unit at a time. A unit gives
// its legacy row (when its target's locale matches the requested language), then a row per
// matching entry of its targets (the entry of the document's locale only when the unit has
// no legacy target), and, with no language requested, one row without a target when it has
// none at all. Each row is built when it is asked for; the next unit is read only after the
// rows of the current one have been taken. Units are read by attribute.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pavix/common/error_table.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/close_if_closable.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/pyref.hpp"

namespace nb = nanobind;

namespace {

using pavix::ErrorCode;
using pavix::throw_error;
using pavix::py::Ref;

// The constructor turns a position in kColumnKeys into a Column by a plain cast, so the
// enumerators must stand in the same order as the keys. The text "target" is found at index 3 and
// becomes Column::target. A column added to only one of the two lists, or at different places,
// would fill rows under the wrong key without any error.
enum class Column : std::uint8_t {
  source_language,
  target_language,
  source,
  target,
  domain,
  unit_id,
  source_locale,
  target_locale,
  status,
  resource,
  project,
};

constexpr std::string_view kColumnKeys[] = {
    "source_language", "target_language", "source", "target",   "domain",  "unit_id",
    "source_locale",   "target_locale",   "status", "resource", "project",
};

using pavix::py::checked_ref;

PyObject* interned(const char* text) {
  PyObject* name = PyUnicode_InternFromString(text);
  if (!name) pavix::py::throw_pending();
  return name;
}

// The cache is searched by the address of the name, not by its characters, so callers must pass
// string literals or other text that stays in place for the whole run. The same word at two
// addresses only costs a second entry. The result is an owned reference, and a missing attribute
// raises as it would in Python.
Ref attribute(PyObject* object, const char* name) {
  // Names are interned once; attribute lookups by interned name skip the hashing.
  static std::vector<std::pair<const char*, PyObject*>> names;
  PyObject* key = nullptr;
  for (const auto& [text, value] : names) {
    if (text == name) key = value;
  }
  if (!key) {
    key = interned(name);
    names.emplace_back(name, key);
  }
  return checked_ref(PyObject_GetAttr(object, key));
}

bool truthy(PyObject* value) {
  const int result = PyObject_IsTrue(value);
  if (result < 0) pavix::py::throw_pending();
  return result == 1;
}

// The view points into the UTF-8 buffer that the str object itself keeps, so it is valid only
// while that object is alive.
std::string_view utf8(PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (!data) pavix::py::throw_pending();
  return {data, static_cast<std::size_t>(size)};
}

// "_" made "-" and lower-cased (as str.lower does, also beyond ASCII).
Ref normalized_locale(PyObject* locale) {
  // The argument must already be a str, since this macro makes no check of its own. For plain
  // ASCII the bytes are changed in place, so "pt_BR" becomes "pt-br". Other texts go through the
  // str methods, because lower-casing beyond ASCII can change the length of a text.
  if (PyUnicode_IS_ASCII(locale)) {
    std::string text(utf8(locale));
    for (char& c : text) {
      if (c == '_') c = '-';
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return checked_ref(
        PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  }
  Ref replaced = checked_ref(PyObject_CallMethod(locale, "replace", "ss", "_", "-"));
  return checked_ref(PyObject_CallMethod(replaced.get(), "lower", nullptr));
}

// The normalised locale up to its first "-".
Ref base_language(PyObject* locale) {
  // "zh_Hant_TW" is normalised to "zh-hant-tw" and cut at index 2, giving "zh". A locale without a
  // dash is returned whole, and an empty one stays empty.
  Ref normal = normalized_locale(locale);
  const Py_ssize_t dash =
      PyUnicode_FindChar(normal.get(), '-', 0, PyUnicode_GET_LENGTH(normal.get()), 1);
  // PyUnicode_FindChar returns -1 when the character is absent and -2 when it failed, so the
  // failure has to be sorted out before the test for a negative index.
  if (dash == -2) pavix::py::throw_pending();
  if (dash < 0) return normal;
  return checked_ref(PyUnicode_Substring(normal.get(), 0, dash));
}

bool equal_texts(PyObject* left, PyObject* right) {
  const int result = PyObject_RichCompareBool(left, right, Py_EQ);
  if (result < 0) pavix::py::throw_pending();
  return result == 1;
}

// extensions.get(key): absent and None give null; any other value must be a str.
Ref extension_text(PyObject* holder, const char* key) {
  Ref extensions = attribute(holder, "extensions");
  Ref value;
  // Only an exact dict is looked up directly. A subclass or another mapping may define its own
  // get, so it is asked through the method. The direct lookup gives a borrowed reference while the
  // call gives an owned one, hence the two ways of filling value.
  if (PyDict_CheckExact(extensions.get())) {
    PyObject* found = PyDict_GetItemString(extensions.get(), key);
    if (!found && PyErr_Occurred()) pavix::py::throw_pending();
    value = Ref::borrow(found);
  } else {
    value = checked_ref(PyObject_CallMethod(extensions.get(), "get", "s", key));
  }
  if (!value || value.get() == Py_None) return {};
  if (!PyUnicode_Check(value.get())) pavix::py::throw_expected("str", value.get());
  return value;
}

class DictRows {
 public:
  DictRows(nb::object units, nb::tuple fields, bool raw, nb::str input_format,
           nb::object document_target, nb::str source_locale, nb::str source_language,
           nb::str target_language, nb::str domain, nb::object raw_source, nb::object raw_target)
      : units_(std::move(units)),
        raw_(raw),
        input_format_(std::move(input_format)),
        document_target_(std::move(document_target)),
        source_locale_(std::move(source_locale)),
        source_language_(std::move(source_language)),
        target_language_(std::move(target_language)),
        domain_(std::move(domain)),
        raw_source_(std::move(raw_source)),
        raw_target_(std::move(raw_target)) {
    // Fields are resolved once, so building a row only switches on columns_ while keys_ holds the
    // matching key at the same index. The order of the fields becomes the order of the keys in
    // each row. A field given twice is computed twice but leaves one key in the dict.
    for (nb::handle key : fields) {
      pavix::py::expect_str(key);
      const std::string_view text = utf8(key.ptr());
      std::size_t index = 0;
      while (index < std::size(kColumnKeys) && kColumnKeys[index] != text) ++index;
      if (index == std::size(kColumnKeys)) throw_error(ErrorCode::unknown_dictionary_field);
      columns_.push_back(static_cast<Column>(index));
      keys_.push_back(nb::borrow<nb::str>(key));
    }
    requested_ = PyUnicode_GET_LENGTH(target_language_.ptr()) > 0;
    // An empty target language means that none is requested, and wanted_ then stays null.
    // Otherwise "pt_BR" is kept as "pt-br" with a region, and "pt" as "pt" without one; matches()
    // picks its comparison by that flag.
    if (requested_) {
      wanted_ = normalized_locale(target_language_.ptr());
      const Py_ssize_t dash =
          PyUnicode_FindChar(wanted_.get(), '-', 0, PyUnicode_GET_LENGTH(wanted_.get()), 1);
      if (dash == -2) pavix::py::throw_pending();
      wanted_has_region_ = dash >= 0;
    }
    requested_base_ = base_language(target_language_.ptr());
    // An empty document target counts as not set when the legacy row's locale is chosen, yet it is
    // not None, so the target loop still compares entries against it.
    document_target_set_ = !document_target_.is_none() && truthy(document_target_.ptr());
  }

  // An error ends the iteration for good: done_ is set before the exception goes on, so a later
  // call stops at once instead of resuming in a half-processed unit.
  nb::object next() {
    if (done_) throw nb::stop_iteration();
    Ref row;
    try {
      row = next_row();
    } catch (...) {
      done_ = true;
      throw;
    }
    if (!row) {
      done_ = true;
      throw nb::stop_iteration();
    }
    return nb::steal(row.release());
  }

  // Closes the unit iterator (when it offers close()); nothing more is handed out.
  void close() {
    done_ = true;
    unit_ = Ref();
    targets_ = Ref();
    // The iterator is moved out of the member before its close runs, so a second close(), even one
    // made from inside the first, finds nothing left to close. If no row was ever asked for, no
    // iterator exists and units_ is left untouched.
    Ref iterator = std::move(iterator_);
    if (!iterator) return;
    pavix::py::close_if_closable(iterator.get());
  }

 private:
  // The next row of the document, or null after its last unit.
  Ref next_row() {
    // The loop is needed because a unit may give no row at all, for example when none of its
    // locales match. Clearing unit_ makes the next pass read another unit, and clearing targets_
    // makes that unit fetch its own entries rather than go on with the old list.
    while (true) {
      if (!unit_ && !read_unit()) return {};
      if (Ref row = next_row_of_unit()) return row;
      unit_ = Ref();
      unit_id_ = Ref();
      targets_ = Ref();
    }
  }

  bool read_unit() {
    if (!iterator_) iterator_ = checked_ref(PyObject_GetIter(units_.ptr()));
    Ref item(PyIter_Next(iterator_.get()));
    if (!item) {
      // PyIter_Next returns null both at the end and on failure; only the pending exception tells
      // them apart.
      if (PyErr_Occurred()) pavix::py::throw_pending();
      return false;
    }
    Ref pair = PyTuple_CheckExact(item.get()) ? item : checked_ref(PySequence_Tuple(item.get()));
    if (PyTuple_GET_SIZE(pair.get()) != 2) {
      throw_error(ErrorCode::pair_expected_to_unpack, PyTuple_GET_SIZE(pair.get()));
    }
    // Both items are borrowed from the tuple, so each Ref takes its own reference and outlives
    // pair.
    unit_id_ = Ref::borrow(PyTuple_GET_ITEM(pair.get(), 0));
    unit_ = Ref::borrow(PyTuple_GET_ITEM(pair.get(), 1));
    legacy_ = attribute(unit_.get(), "target");
    // Only None means no legacy target. An empty text still counts as one and can give a row with
    // an empty target.
    has_legacy_ = legacy_.get() != Py_None;
    phase_ = Phase::legacy;
    produced_ = false;
    return true;
  }

  // The next row of the current unit, or null when it has given all of them.
  Ref next_row_of_unit() {
    if (phase_ == Phase::legacy) {
      // The phase moves on before the row is built, so the next call continues with the targets
      // and does not give the legacy row again.
      phase_ = Phase::targets;
      if (has_legacy_) {
        PyObject* locale = document_target_set_ ? document_target_.ptr() : target_language_.ptr();
        if (matches(locale)) {
          produced_ = true;
          return row(nullptr, locale);
        }
      }
    }
    if (phase_ == Phase::targets) {
      if (!targets_) {
        Ref targets = attribute(unit_.get(), "targets");
        // The items are copied into a list once per unit, so index_ stays meaningful between calls
        // even if the mapping is changed meanwhile.
        targets_ = checked_ref(PyMapping_Items(targets.get()));
        index_ = 0;
      }
      while (index_ < PyList_GET_SIZE(targets_.get())) {
        PyObject* entry = PyList_GET_ITEM(targets_.get(), index_++);
        if (!PyTuple_Check(entry) || PyTuple_GET_SIZE(entry) != 2)
          pavix::py::throw_expected("tuple", entry);
        PyObject* locale = PyTuple_GET_ITEM(entry, 0);
        PyObject* selected = PyTuple_GET_ITEM(entry, 1);
        // locale and selected are borrowed from this tuple. Holding it keeps them alive while
        // matches() and row() run Python code that might drop the list.
        Ref held = Ref::borrow(entry);
        if (!matches(locale)) continue;
        // The legacy row already stands for the document's locale, so its entry would repeat it.
        // The texts are compared as written, not normalised: with "pt-BR" as document target, an
        // entry "pt_BR" is still given.
        if (has_legacy_ && !document_target_.is_none() &&
            equal_texts(locale, document_target_.ptr()))
          continue;
        produced_ = true;
        return row(selected, locale);
      }
      phase_ = Phase::done;
      if (!produced_ && !has_legacy_ && PyList_GET_SIZE(targets_.get()) == 0 && !requested_) {
        Ref empty = checked_ref(PyUnicode_FromStringAndSize("", 0));
        return row(nullptr, empty.get());
      }
    }
    return {};
  }

  // A request with a region needs the whole locale to agree: "pt-br" takes "pt_BR" but neither
  // "pt" nor "pt-PT". A request without one compares base languages, so "pt" takes all three. With
  // nothing requested, the locale is accepted without even a type check.
  bool matches(PyObject* locale) {
    if (!requested_) return true;
    if (!PyUnicode_Check(locale)) pavix::py::throw_expected("str", locale);
    if (wanted_has_region_) return equal_texts(normalized_locale(locale).get(), wanted_.get());
    return equal_texts(base_language(locale).get(), wanted_.get());
  }

  // A selected target's own status wins unless its value is the text "unknown"; then the unit's
  // status is used. The unit's status attribute is read in either case, so a unit lacking it
  // raises even when the target's status is chosen.
  Ref status_text(PyObject* selected) {
    Ref status = attribute(unit_.get(), "status");
    if (selected) {
      Ref chosen = attribute(selected, "status");
      Ref value = attribute(chosen.get(), "value");
      if (!PyUnicode_Check(value.get()) ||
          PyUnicode_CompareWithASCIIString(value.get(), "unknown") != 0)
        return value;
    }
    return attribute(status.get(), "value");
  }

  Ref domain_text() {
    // The domain given for the whole document overrides the units. An extension holding an empty
    // text still counts as found and ends the search, unlike in holder_project, where an empty
    // project falls through to the comments.
    if (PyUnicode_GET_LENGTH(domain_.ptr()) > 0) return Ref::borrow(domain_.ptr());
    if (Ref value = extension_text(unit_.get(), "domain")) return value;
    if (Ref value = extension_text(unit_.get(), "property.domain")) return value;
    return checked_ref(PyUnicode_FromStringAndSize("", 0));
  }

  // The project named by the holder's extension, else by the first comment origin naming one.
  static Ref holder_project(PyObject* holder) {
    Ref value = extension_text(holder, "project");
    if (value && PyUnicode_GET_LENGTH(value.get()) > 0) return value;
    Ref comments = attribute(holder, "comments");
    Ref iterator = checked_ref(PyObject_GetIter(comments.get()));
    while (Ref comment{PyIter_Next(iterator.get())}) {
      Ref origin = attribute(comment.get(), "origin");
      if (origin.get() == Py_None) continue;
      Ref project = attribute(origin.get(), "project");
      if (truthy(project.get())) return project;
    }
    // The loop also ends when the iterator fails, so a pending exception must be raised here
    // rather than be taken for "no project found".
    if (PyErr_Occurred()) pavix::py::throw_pending();
    return {};
  }

  // The search runs from the narrowest holder outwards: the selected target's extension and
  // comments, then the unit's extension and comments, then an empty text.
  Ref project_text(PyObject* selected) {
    if (selected) {
      if (Ref value = holder_project(selected)) return value;
    }
    if (Ref value = holder_project(unit_.get())) return value;
    return checked_ref(PyUnicode_FromStringAndSize("", 0));
  }

  Ref row(PyObject* selected, PyObject* locale) {
    Ref target = attribute(selected ? selected : unit_.get(), selected ? "text" : "target");
    // None and an empty text both become "", so the plain target column never holds None.
    if (!truthy(target.get())) target = checked_ref(PyUnicode_FromStringAndSize("", 0));
    Ref source = attribute(unit_.get(), "source");
    if (raw_) {
      // The raw callables run only for columns that were asked for. raw_target receives the text
      // settled above, and None as its second argument when the row has no selected entry.
      for (Column column : columns_) {
        if (column == Column::source) {
          source = checked_ref(PyObject_CallFunctionObjArgs(raw_source_.ptr(), unit_.get(),
                                                            input_format_.ptr(), nullptr));
        } else if (column == Column::target) {
          target = checked_ref(PyObject_CallFunctionObjArgs(
              raw_target_.ptr(), unit_.get(), selected ? selected : Py_None, target.get(),
              input_format_.ptr(), nullptr));
        }
      }
    }
    Ref result = checked_ref(PyDict_New());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Ref value;
      switch (columns_[i]) {
        case Column::source_language:
          value = Ref::borrow(source_language_.ptr());
          break;
        case Column::target_language: {
          if (!PyUnicode_Check(locale)) pavix::py::throw_expected("str", locale);
          value = base_language(locale);
          // A locale with no base language, such as the empty one of a row without a target, falls
          // back to the base of the requested language, which is itself empty when none was
          // requested.
          if (PyUnicode_GET_LENGTH(value.get()) == 0) value = requested_base_;
          break;
        }
        case Column::source:
          value = source;
          break;
        case Column::target:
          value = target;
          break;
        case Column::domain:
          value = domain_text();
          break;
        case Column::unit_id:
          value = unit_id_;
          break;
        case Column::source_locale:
          value = Ref::borrow(source_locale_.ptr());
          break;
        case Column::target_locale:
          value = Ref::borrow(locale);
          break;
        case Column::status:
          value = status_text(selected);
          break;
        case Column::resource: {
          value = extension_text(unit_.get(), "resource");
          if (!value || PyUnicode_GET_LENGTH(value.get()) == 0)
            value = checked_ref(PyUnicode_FromStringAndSize("", 0));
          break;
        }
        case Column::project:
          value = project_text(selected);
          break;
      }
      if (PyDict_SetItem(result.get(), keys_[i].ptr(), value.get()) < 0) pavix::py::throw_pending();
    }
    return result;
  }

  // A unit only moves forward through these phases, and read_unit() sets it back to legacy for the
  // next one.
  enum class Phase : std::uint8_t { legacy, targets, done };

  nb::object units_;
  bool raw_;
  nb::str input_format_;
  nb::object document_target_;
  nb::str source_locale_;
  nb::str source_language_;
  nb::str target_language_;
  nb::str domain_;
  nb::object raw_source_;
  nb::object raw_target_;
  std::vector<Column> columns_;
  std::vector<nb::str> keys_;
  bool requested_ = false;
  bool wanted_has_region_ = false;
  bool document_target_set_ = false;
  Ref wanted_;
  Ref requested_base_;

  Ref iterator_;
  Ref unit_id_;
  Ref unit_;
  Ref legacy_;
  Ref targets_;
  Py_ssize_t index_ = 0;
  bool has_legacy_ = false;
  bool produced_ = false;
  Phase phase_ = Phase::done;
  bool done_ = false;
};

}  // namespace

// The types in nb::init and the argument names must follow the constructor's parameter order.
// Units may be None here, and nothing is iterated during construction, so a value that cannot be
// iterated raises only when the first row is asked for.
PAVIX_BINDINGS(dict_rows) {
  nb::module_ sub = pavix::bind::submodule(m, "dict_rows", "Flat rows of a streamed document");
  auto dict_rows_class =
      nb::class_<DictRows>(sub, "DictRows")
          .def(nb::init<nb::object, nb::tuple, bool, nb::str, nb::object, nb::str, nb::str, nb::str,
                        nb::str, nb::object, nb::object>(),
               nb::arg("units").none(), nb::arg("fields"), nb::arg("raw"), nb::arg("input_format"),
               nb::arg("document_target").none(), nb::arg("source_locale"),
               nb::arg("source_language"), nb::arg("target_language"), nb::arg("domain"),
               nb::arg("raw_source"), nb::arg("raw_target"));
  pavix::py::bind_iterator(dict_rows_class, &DictRows::next);
  dict_rows_class.def("close", &DictRows::close);
}
