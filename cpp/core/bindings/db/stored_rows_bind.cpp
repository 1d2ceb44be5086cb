// The reader's rows: result tuples of the read statements into the row records of
// pavix.db.models, one native call per fetch, the JSON columns decoded here from their text,
// and the child rows of a batch grouped under their units.
#include <nanobind/nanobind.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "bindings/db/model_row_class.hpp"
#include "db/limits.hpp"
#include "io/json_tree.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/record_argument.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;
using pavix::db::binding::ModelRowClass;
using pavix::py::checked;

namespace {

// The fallback decoder, looked up in decoded_json when the native parser declines a text.
const pavix::py::ModuleAttribute kJsonLoads{"json", "loads"};

// Names follow the column order of the unit statement, because row_values copies by position. Two
// positions are fixed elsewhere: 0 (id) is read back by units_with_children and unit_id_array, and
// 13 (extensions) is the JSON column named in unit_fetch_rows.
const ModelRowClass<16> kUnitFetchRow{
    "UnitFetchRow",
    {"id", "unit_key", "source_text", "target_text", "source_locale", "target_locale", "status",
     "previous_source", "next_source", "usage_count", "plural_variant", "plural_count",
     "plural_category", "extensions", "project", "domain"}};
// Column 0 ties a tag to its unit, and column 10 (attributes) is the one decoded from JSON.
// attribute_data, column 6, is passed on as the client library gave it.
const ModelRowClass<12> kTagFetchRow{
    "TagFetchRow",
    {"unit_id", "source_locale", "tag_id", "tag_type", "position", "tag_order", "attribute_data",
     "pair_id", "original_name", "original_text", "attributes", "is_source"}};
const ModelRowClass<6> kPartFetchRow{
    "PartFetchRow", {"unit_id", "source_locale", "is_source", "position", "part_type", "value"}};
// Column 8 (extensions) is decoded from JSON; moving a column means changing the index in
// units_with_children too.
const ModelRowClass<9> kCommentFetchRow{
    "CommentFetchRow",
    {"unit_id", "source_locale", "context", "timestamp", "context_key", "system", "project",
     "creator_id", "extensions"}};
// The order tags, parts, comments matches the sides 0, 1 and 2 that units_with_children groups
// into.
const ModelRowClass<4> kUnitWithChildren{"UnitWithChildren", {"unit", "tags", "parts", "comments"}};

// Builds the Python value of one node and returns a new reference the caller must own. It recurses
// once per nesting level, so the depth limit given to the parser in decoded_json also bounds the
// stack used here.
PyObject* tree_value(const pavix::io::JsonTree& tree, const pavix::io::JsonNode& node) {
  using Kind = pavix::io::JsonNode::Kind;
  switch (node.kind) {
    case Kind::null:
      return Py_NewRef(Py_None);
    case Kind::boolean:
      return Py_NewRef(node.truth ? Py_True : Py_False);
    case Kind::integer:
      return checked(PyLong_FromLongLong(node.number)).release().ptr();
    case Kind::string:
      return pavix::py::to_str(tree.text(node)).release().ptr();
    case Kind::array: {
      // The list starts with empty slots and PyList_SET_ITEM takes over each new reference. If an
      // element throws, the list is released with its remaining slots still null, which list
      // deallocation accepts.
      nb::object list = checked(PyList_New(node.length));
      for (std::size_t i = 0; i < node.length; ++i)
        PyList_SET_ITEM(list.ptr(), i, tree_value(tree, tree.element(node, i)));
      return list.release().ptr();
    }
    case Kind::object: {
      nb::dict dict;
      for (std::size_t i = 0; i < node.length; ++i) {
        nb::object key = pavix::py::to_str(tree.text(tree.key(node, i)));
        // PyDict_SetItem takes references of its own, so key and value stay owned here and are
        // dropped after each pass.
        nb::object value = nb::steal(tree_value(tree, tree.value(node, i)));
        if (PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()) != 0) pavix::py::throw_pending();
      }
      return dict.release().ptr();
    }
  }
  // Reached for a kind outside the enumerators above; the caller still gets a reference it can
  // own.
  return Py_NewRef(Py_None);
}

// A JSON column as read: its text decoded (a value decoded already is kept).
PyObject* decoded_json(PyObject* value, pavix::io::JsonTree& tree) {
  // Anything but a str passes through unchanged, None included; row_values then decides whether it
  // is a dict.
  if (!PyUnicode_Check(value)) return Py_NewRef(value);
  const std::string_view text = pavix::py::utf8_view(value);
  if (tree.parse(text, pavix::db::kMaxNativeJsonDepth)) return tree_value(tree, tree.root());
  // Fractions, large integers and the like: the interpreter's decoder reads them.
  nb::object loads = pavix::py::current_value(kJsonLoads);
  return loads(nb::handle(value)).release().ptr();
}

// Copies one result tuple into N owned references, decoding the listed columns on the way. The
// array has no destructor, so each way out by an exception after the copy must release all N by
// hand; on success the references pass to ModelRowClass::make.
template <std::size_t N>
std::array<PyObject*, N> row_values(nb::handle row, const char* expected,
                                    std::initializer_list<std::size_t> json_columns,
                                    pavix::io::JsonTree& tree) {
  // PyTuple_GET_ITEM checks neither type nor bounds, so this test has to come first.
  pavix::py::expect_tuple_of_size(row, static_cast<Py_ssize_t>(N), expected);
  std::array<PyObject*, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = Py_NewRef(PyTuple_GET_ITEM(row.ptr(), i));
  for (std::size_t column : json_columns) {
    PyObject* decoded = nullptr;
    try {
      decoded = decoded_json(values[column], tree);
    } catch (...) {
      // The failing column still holds its original text here, since decoded was never stored, so
      // each slot is released exactly once.
      for (PyObject* value : values) Py_DECREF(value);
      throw;
    }
    // Stores the decoded value before dropping the text it replaces, so the slot holds a valid
    // reference throughout.
    Py_SETREF(values[column], decoded);
    // A text such as [1] or null decodes well but gives a list or None, and is refused here; {}
    // gives an empty dict and passes.
    if (!PyDict_Check(values[column])) {
      // A stored value that is not an object: the field holds objects only.
      nb::object kept = nb::borrow(values[column]);
      // kept holds a reference of its own, so the value outlives this release and can still be
      // named in the error.
      for (PyObject* value : values) Py_DECREF(value);
      pavix::py::throw_expected("JSON object column: dict", kept.ptr());
    }
  }
  return values;
}

// Turns each tuple into a record, in input order. One bad row raises and the whole call yields
// nothing.
template <std::size_t N>
nb::list records_of(nb::handle rows, const ModelRowClass<N>& cls, const char* expected,
                    std::initializer_list<std::size_t> json_columns) {
  nb::object items = pavix::py::fast_sequence(rows, "rows: list");
  // One tree serves the whole batch; tree_value has copied its contents into Python objects before
  // the next parse reuses it.
  pavix::io::JsonTree tree;
  nb::list out;
  // The length is read again on each pass, because decoding may run interpreter code while a list
  // passed as rows is still reachable by others.
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i)
    out.append(cls.make(
        row_values<N>(PySequence_Fast_GET_ITEM(items.ptr(), i), expected, json_columns, tree)));
  return out;
}

nb::list unit_fetch_rows(nb::handle rows) {
  return records_of(rows, kUnitFetchRow, "row: tuple of 16 unit columns", {13});
}

// The child rows of `units` (UnitFetchRow records) from the tag, part and comment result
// tuples, one UnitWithChildren per unit in unit order; child rows keep their result order.
nb::list units_with_children(nb::handle units, nb::handle tags, nb::handle parts,
                             nb::handle comments) {
  nb::object unit_items = pavix::py::fast_sequence(units, "units: list");
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(unit_items.ptr());
  // The keys are views into the id strings, so the map is usable just as long as ids holds those
  // strings.
  std::unordered_map<std::string_view, std::size_t> position;
  // Each unit starts with three empty lists, so a unit without children gets empty lists and not
  // None.
  std::vector<std::array<nb::list, 3>> children(static_cast<std::size_t>(count));
  std::vector<nb::object> ids;
  ids.reserve(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* unit = PySequence_Fast_GET_ITEM(unit_items.ptr(), i);
    pavix::py::expect_record(unit, kUnitFetchRow.cls(), "units: UnitFetchRow");
    ids.push_back(pavix::py::read_field(unit, 0));
    // emplace keeps the first entry for a repeated id: if units 0 and 3 share one, the children go
    // to unit 0 and unit 3 keeps empty lists.
    position.emplace(pavix::py::utf8_view(ids.back(), "id: str"), static_cast<std::size_t>(i));
  }
  // Files each record under its unit by comparing id texts. A child whose unit is not in units is
  // left out without an error.
  auto group = [&](nb::list records, std::size_t side) {
    for (nb::handle record : records) {
      nb::object unit_id = pavix::py::read_field(record, 0);
      auto found = position.find(pavix::py::utf8_view(unit_id, "unit_id: str"));
      if (found != position.end()) children[found->second][side].append(record);
    }
  };
  // All child rows become records before they are grouped, so a malformed row raises even when its
  // unit is not listed. The last argument is the side, which must agree with the field order of
  // kUnitWithChildren.
  group(records_of(tags, kTagFetchRow, "row: tuple of 12 tag columns", {10}), 0);
  group(records_of(parts, kPartFetchRow, "row: tuple of 6 part columns", {}), 1);
  group(records_of(comments, kCommentFetchRow, "row: tuple of 9 comment columns", {8}), 2);
  nb::list out;
  for (Py_ssize_t i = 0; i < count; ++i) {
    auto& lists = children[static_cast<std::size_t>(i)];
    // make receives owned references: the unit is still owned by its sequence and needs a new one,
    // while the three lists are given up by children.
    out.append(kUnitWithChildren.make({Py_NewRef(PySequence_Fast_GET_ITEM(unit_items.ptr(), i)),
                                       lists[0].release().ptr(), lists[1].release().ptr(),
                                       lists[2].release().ptr()}));
  }
  return out;
}

// The ids of unit rows (UnitFetchRow records) as one PostgreSQL array literal, "{id,id,...}":
// a single parameter for "= ANY(%s::uuid[])". The ids are the server's own UUID texts, which
// need no quoting.
nb::str unit_id_array(nb::handle units) {
  nb::object items = pavix::py::fast_sequence(units, "units: list");
  std::string out = "{";
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    PyObject* unit = PySequence_Fast_GET_ITEM(items.ptr(), i);
    pavix::py::expect_record(unit, kUnitFetchRow.cls(), "units: UnitFetchRow");
    nb::object id = pavix::py::read_field(unit, 0);
    const std::string_view text = pavix::py::utf8_view(id, "id: str");
    // These characters have a meaning in an array literal: an unquoted comma, for example, would
    // turn one id into two elements. Such an id is refused, not escaped.
    if (text.find_first_of("{},\"\\ ") != std::string_view::npos)
      pavix::py::throw_expected("id: UUID text", id.ptr());
    // The comma goes before each id but the first, so ids a and b give {a,b} and no units give {}.
    if (i) out.push_back(',');
    out.append(text);
  }
  out.push_back('}');
  return pavix::py::to_str(out);
}

}  // namespace

PAVIX_BINDINGS(db_stored_rows) {
  nb::module_ db = pavix::bind::submodule(m, "db", "Translation memory");
  db.def("unit_fetch_rows", &unit_fetch_rows, nb::arg("rows"));
  db.def("unit_id_array", &unit_id_array, nb::arg("units"));
  db.def("units_with_children", &units_with_children, nb::arg("units"), nb::arg("tags"),
         nb::arg("parts"), nb::arg("comments"));
}
