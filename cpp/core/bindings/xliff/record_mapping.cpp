/*
 * Turns the reader's record tuples into (unit id, Data) pairs in three steps: `prepare` checks a
 * tuple and gathers what the parse needs, complex markup is parsed with the interpreter lock
 * released, and `finish` builds the Python objects with the lock held. map_one takes one record
 * through the steps; map_batch takes a whole list through each step in turn, so the lock is
 * released once per batch. Plural forms meet through the shared roots dict, which `finish` updates
 * in record order.
 */
#include "bindings/xliff/record_mapping.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "bindings/xliff/plural_roots.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"
#include "xliff/unit_fragment.hpp"

namespace nb = nanobind;

namespace pavix::xliff::binding {
namespace {

// In order: complex flag, unit id, source, target, (locale, text) pairs, status, extensions,
// markup bytes.
constexpr Py_ssize_t kRecordFields = 8;

nb::handle expect(nb::handle value, bool ok, const char* expected) {
  if (!ok) {
    py::raise_expected(expected, value.ptr());
    pavix::py::throw_pending();
  }
  return value;
}

// int(text), with the interpreter's error for text that is not an integer.
nb::object integer_of(nb::handle text) {
  return py::checked(PyLong_FromUnicodeObject(text.ptr(), 10));
}

std::string text_or_empty(nb::dict extensions, const char* key) {
  nb::object value = py::dict_lookup(extensions, nb::str(key));
  if (!value) return {};
  return py::utf8_copy(value);
}

}  // namespace

// What one record carries across the unlocked parse. The nb::object members may be touched only
// with the lock held; the parse reads `fragment`, `context` and `group_id`, which are plain C++
// data. After map_batch's parse a complex record has either `parsed` or `failure` set, a simple
// one neither.
struct RecordMapper::Prepared {
  nb::object unit_id, source, target, targets, status, extensions, comments;
  bool complex = false;
  std::optional<std::string> group_id;
  nb::object fragment_bytes;  // keeps `fragment` alive; bytes never change
  std::string_view fragment;
  FileContext context;
  nb::object target_locale;
  std::optional<ParsedUnit> parsed;
  std::exception_ptr failure;
};

// Keys are collected first and deleted in a second loop, because a dict must not change size while
// it is iterated. Sorting is by number, so suffix "2" comes before "10"; equal numbers such as "1"
// and "01" keep their dict order. A suffix that is no integer raises before any key is removed.
nb::list take_unit_notes(nb::dict extensions, const UnitRecords& records) {
  const std::string_view prefix = kUnitNotePrefix;
  std::vector<std::pair<nb::object, nb::object>> numbered;  // (number, key)
  for (auto [key, value] : extensions) {
    const std::optional<std::string_view> name = py::utf8_view_unless_surrogates(key.ptr());
    if (!name || name->substr(0, prefix.size()) != prefix) continue;
    nb::object suffix = py::to_str(name->substr(prefix.size()));
    numbered.emplace_back(integer_of(suffix), nb::borrow(key));
  }
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
    const int less = PyObject_RichCompareBool(a.first.ptr(), b.first.ptr(), Py_LT);
    if (less < 0) pavix::py::throw_pending();
    return less == 1;
  });
  nb::list comments;
  for (const auto& [number, key] : numbered) {
    // An owning reference: the deletion drops the dict's own, and the comment text is still read
    // from this string afterwards.
    nb::object text = extensions[key];
    if (PyDict_DelItem(extensions.ptr(), key.ptr()) < 0) pavix::py::throw_pending();
    comments.append(records.comment(py::utf8_view(text), nb::handle()));
  }
  return comments;
}

RecordMapper::RecordMapper(nb::handle version, nb::handle source_locale, nb::handle target_locale,
                           nb::handle roots, nb::handle plural_rule)
    : version_(py::utf8_copy(version)),
      source_locale_(nb::borrow(source_locale)),
      target_locale_(nb::borrow(target_locale)),
      roots_(nb::borrow<nb::dict>(expect(roots, PyDict_Check(roots.ptr()), "dict"))) {
  records_.carry_rule(plural_rule);
}

// Needs the lock. It takes the note keys and the group key out of the record's own extensions
// dict, so a second call on the same record would find neither.
RecordMapper::Prepared RecordMapper::prepare(nb::handle record) const {
  if (!PyTuple_Check(record.ptr()) || PyTuple_GET_SIZE(record.ptr()) != kRecordFields) {
    throw_error(ErrorCode::xliff_record_shape);
  }
  auto item = [&](Py_ssize_t i) { return nb::borrow(PyTuple_GET_ITEM(record.ptr(), i)); };
  Prepared prepared;
  nb::object complex = item(0);
  expect(complex, PyBool_Check(complex.ptr()), "bool");
  prepared.complex = complex.ptr() == Py_True;
  prepared.unit_id = item(1);
  expect(prepared.unit_id, PyUnicode_Check(prepared.unit_id.ptr()), "str");
  prepared.source = item(2);
  expect(prepared.source, PyUnicode_Check(prepared.source.ptr()), "str");
  prepared.target = item(3);
  expect(prepared.target, prepared.target.is_none() || PyUnicode_Check(prepared.target.ptr()),
         "str or None");
  prepared.targets = item(4);
  expect(prepared.targets, PyList_Check(prepared.targets.ptr()), "list");
  prepared.status = item(5);
  expect(prepared.status, PyUnicode_Check(prepared.status.ptr()), "str");
  prepared.extensions = item(6);
  expect(prepared.extensions, PyDict_Check(prepared.extensions.ptr()), "dict");
  nb::object fragment = item(7);
  expect(fragment, fragment.is_none() || PyBytes_Check(fragment.ptr()), "bytes or None");
  // Checked here because `finish` reads these pairs with unchecked tuple macros.
  for (nb::handle pair : prepared.targets) {
    expect(pair, PyTuple_Check(pair.ptr()) && PyTuple_GET_SIZE(pair.ptr()) == 2, "tuple");
    expect(nb::handle(PyTuple_GET_ITEM(pair.ptr(), 0)),
           PyUnicode_Check(PyTuple_GET_ITEM(pair.ptr(), 0)), "str");
  }
  nb::dict extensions = nb::borrow<nb::dict>(prepared.extensions);
  prepared.comments = take_unit_notes(extensions, records_);
  nb::object group = py::dict_lookup(extensions, nb::str(kPluralGroupKey));
  if (group) {
    // An empty id still counts as being in a group; only a missing key leaves `group_id` unset.
    prepared.group_id = py::utf8_copy(group);
    if (PyDict_DelItemString(extensions.ptr(), kPluralGroupKey) < 0) pavix::py::throw_pending();
  }
  if (!prepared.complex) return prepared;
  if (fragment.is_none()) {
    throw_error(ErrorCode::complex_unit_without_xml, "XLIFF");
  }
  // The view points into the bytes object's buffer. The move below hands over the reference, not
  // the buffer, so the view stays valid during the unlocked parse.
  prepared.fragment = std::string_view(PyBytes_AS_STRING(fragment.ptr()),
                                       static_cast<std::size_t>(PyBytes_GET_SIZE(fragment.ptr())));
  prepared.fragment_bytes = std::move(fragment);
  nb::object index = py::dict_lookup(extensions, nb::str("resource_index"));
  // Stored as text in the extensions; missing means 0, and a value outside 64 bits raises.
  prepared.context.index = index ? nb::cast<std::int64_t>(integer_of(index)) : 0;
  prepared.context.original = text_or_empty(extensions, "resource");
  prepared.context.data_type = text_or_empty(extensions, "data_type");
  if (!source_locale_.is_none()) prepared.context.source_locale = py::utf8_copy(source_locale_);
  // The record's first target locale goes before the reader's: with targets [("de", ...)] and a
  // reader set to "fr", the target is filed under "de".
  if (PyList_GET_SIZE(prepared.targets.ptr()) > 0) {
    prepared.target_locale =
        nb::borrow(PyTuple_GET_ITEM(PyList_GET_ITEM(prepared.targets.ptr(), 0), 0));
  } else {
    prepared.target_locale = target_locale_;
  }
  return prepared;
}

nb::object RecordMapper::finish(Prepared& prepared, nb::object& root_base) const {
  nb::dict extensions = nb::borrow<nb::dict>(prepared.extensions);
  if (!prepared.complex) {
    Status status = status_from_word(py::utf8_view(prepared.status));
    // The reader leaves "unknown" for an XLIFF 1.x unit without a target and for an XLIFF 2
    // segment without a state (an unrecognised state makes the record complex): both are new
    // units, as the full unit parser says too.
    if (status == Status::kUnknown &&
        (!is_version_1(version_) ||
         (PyList_GET_SIZE(prepared.targets.ptr()) == 0 && prepared.target.is_none()))) {
      status = Status::kNew;
    }
    nb::dict targets;
    for (nb::handle pair : prepared.targets) {
      targets[nb::handle(PyTuple_GET_ITEM(pair.ptr(), 0))] =
          records_.target_data(nb::handle(PyTuple_GET_ITEM(pair.ptr(), 1)), status, nb::none());
    }
    nb::object plural = record_plural(roots_, py::utf8_view(prepared.unit_id), prepared.source,
                                      extensions, prepared.group_id, records_, &root_base);
    nb::object data = records_.data(prepared.source, prepared.target, targets, plural, nb::none(),
                                    records_.status(status), prepared.comments, extensions);
    return nb::make_tuple(prepared.unit_id, data);
  }
  // Set by now: map_one lets a parse error through, and map_batch returns a failed record's error
  // before coming here.
  const ParsedUnit& unit = *prepared.parsed;
  nb::dict unit_extensions = extensions_dict(unit.extensions);
  // In version 1 the comments and extensions come from the parsed markup alone; those gathered by
  // `prepare` are not merged in.
  if (is_version_1(version_)) {
    nb::object plural = nb::none();
    if (unit.plural)
      plural = markup_plural(roots_, *unit.plural, unit_extensions, records_, &root_base);
    return nb::make_tuple(prepared.unit_id,
                          records_.data(unit, prepared.target_locale, plural, unit_extensions));
  }
  nb::object data = records_.data(unit, prepared.target_locale, nb::none(), unit_extensions);
  // Otherwise the record's notes follow the markup's own, and for a key in both maps the record's
  // value wins.
  nb::list comments = nb::borrow<nb::list>(data.attr("comments"));
  for (nb::handle comment : nb::borrow<nb::list>(prepared.comments)) comments.append(comment);
  if (PyDict_Update(unit_extensions.ptr(), extensions.ptr()) < 0) pavix::py::throw_pending();
  return nb::make_tuple(prepared.unit_id, data);
}

// A failure is thrown, not returned. The root id is dropped, so follow_replaced_roots does not
// handle a root made here.
nb::object RecordMapper::map_one(nb::handle record) {
  Prepared prepared = prepare(record);
  if (prepared.complex) {
    const std::string& version = version_;
    prepared.parsed = py::run_released([&] {
      return parse_unit_fragment(prepared.fragment, version, prepared.context,
                                 PluralGroupHint{prepared.group_id});
    });
  }
  nb::object root_base;
  return finish(prepared, root_base);
}

// The error returned is that of the earliest failing record, whatever step it failed in. If
// `prepare` fails at index 5 and the parse at index 2, pairs 0 and 1 are appended and the error of
// 2 is returned. An argument that is no list throws instead.
std::exception_ptr RecordMapper::map_batch(nb::handle records, std::vector<nb::object>& out) {
  expect(records, PyList_Check(records.ptr()), "list");
  batch_roots_.clear();
  std::vector<Prepared> prepared;
  std::exception_ptr stopped;
  const Py_ssize_t count = PyList_GET_SIZE(records.ptr());
  prepared.reserve(static_cast<std::size_t>(count));
  try {
    for (Py_ssize_t i = 0; i < count; ++i) {
      prepared.push_back(prepare(nb::handle(PyList_GET_ITEM(records.ptr(), i))));
    }
  } catch (...) {
    stopped = std::current_exception();
  }
  const std::string& version = version_;
  py::run_released([&] {
    for (Prepared& record : prepared) {
      if (!record.complex) continue;
      // The error is kept with its record, so that the records before it are still mapped. No
      // interpreter object may be touched in this loop.
      try {
        record.parsed = parse_unit_fragment(record.fragment, version, record.context,
                                            PluralGroupHint{record.group_id});
      } catch (...) {
        record.failure = std::current_exception();
      }
    }
  });
  for (Prepared& record : prepared) {
    if (record.failure) return record.failure;
    try {
      nb::object root_base;
      nb::object pair = finish(record, root_base);
      // out.size() is read before the push below, so it is the position this pair is about to get:
      // 0 for the first pair of an empty `out`.
      if (root_base.is_valid())
        batch_roots_.push_back({std::move(root_base), out.size(),
                                nb::borrow(PyTuple_GET_ITEM(pair.ptr(), 1)).attr("plural")});
      out.push_back(std::move(pair));
    } catch (...) {
      return std::current_exception();
    }
  }
  return stopped;
}

void RecordMapper::follow_replaced_roots(const std::vector<nb::object>& pairs) {
  for (const BatchRoot& root : batch_roots_) {
    // Indexes ascend, so once one lies past the end, which happens when `pairs` was cut short, the
    // remaining roots have no unit either.
    if (root.index >= pairs.size()) break;
    nb::handle data = PyTuple_GET_ITEM(pairs[root.index].ptr(), 1);
    replace_root(roots_, root.base, root.plural, data);
  }
  batch_roots_.clear();
}

}  // namespace pavix::xliff::binding
