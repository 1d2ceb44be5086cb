// The loader's per-row work on staged rows, one native call per row or per batch: the size a
// unit's rows take in the bulk copy (the batch byte budget), the refusal of values the server
// cannot store, the de-duplication of a batch and the COPY text of a whole batch, which the
// client library then sends as it is.
#include <nanobind/nanobind.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bindings/db/row_set_batch.hpp"
#include "db/copy_text.hpp"
#include "db/row_set_copy.hpp"
#include "db/stored_source_keys.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_argument.hpp"
#include "pavix/py/text.hpp"
#include "pavix/text/json_string.hpp"

namespace nb = nanobind;
using pavix::db::binding::RowSetBatch;
using pavix::py::Ref;

namespace {

void fail() {
  pavix::py::throw_pending();
}

// A batch the document's walk took natively, or null for a list of row records.
const RowSetBatch* native_batch(nb::handle batch) {
  return nb::isinstance<RowSetBatch>(batch) ? nb::inst_ptr<RowSetBatch>(batch) : nullptr;
}

nb::object batch_object(RowSetBatch batch) {
  return nb::cast(std::move(batch));
}

enum class Kind { text, optional_text, integer, optional_integer, flag, json };

struct Column {
  std::size_t field;  // index of the record field
  Kind kind;
  const char* name;
  int bits = 32;  // width of an integer column on the server
};

// Columns in the order of the bulk copies (and of the staging tables).
constexpr std::array<Column, 20> kUnitColumns{{
    {0, Kind::text, "load_id"},
    {1, Kind::text, "id"},
    {2, Kind::text, "unit_key"},
    {3, Kind::text, "source_text"},
    {17, Kind::text, "source_match_text"},
    {18, Kind::text, "placeholder_signature"},
    {19, Kind::integer, "placeholder_index_version", 16},
    {4, Kind::optional_text, "target_text"},
    {5, Kind::text, "source_locale"},
    {6, Kind::text, "target_locale"},
    {7, Kind::text, "status"},
    {8, Kind::text, "previous_source"},
    {9, Kind::text, "next_source"},
    {10, Kind::text, "project"},
    {11, Kind::text, "domain"},
    {12, Kind::integer, "usage_count", 64},
    {13, Kind::text, "plural_variant"},
    {14, Kind::optional_integer, "plural_count", 64},
    {15, Kind::text, "plural_category"},
    {16, Kind::json, "extensions"},
}};
// A unit row copied straight into translation_units: the staged columns without load_id (the
// source's code identity follows them, written from the unit's tags).
constexpr std::array<Column, 19> kStoredUnitColumns = [] {
  std::array<Column, 19> columns{};
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = kUnitColumns[i + 1];
  return columns;
}();
constexpr std::array<Column, 12> kTagColumns{{
    {0, Kind::text, "load_id"},
    {1, Kind::text, "source_locale"},
    {2, Kind::text, "tag_id"},
    {3, Kind::text, "tag_type"},
    {4, Kind::integer, "position", 64},
    {5, Kind::integer, "tag_order", 64},
    {6, Kind::text, "attribute_data"},
    {7, Kind::text, "pair_id"},
    {8, Kind::text, "original_name"},
    {9, Kind::text, "original_text"},
    {10, Kind::json, "attributes"},
    {11, Kind::flag, "is_source"},
}};
constexpr std::array<Column, 6> kPartColumns{{
    {0, Kind::text, "load_id"},
    {1, Kind::text, "source_locale"},
    {2, Kind::flag, "is_source"},
    {3, Kind::integer, "position"},
    {4, Kind::text, "part_type"},
    {5, Kind::text, "value"},
}};
constexpr std::array<Column, 9> kCommentColumns{{
    {0, Kind::text, "load_id"},
    {1, Kind::text, "source_locale"},
    {2, Kind::text, "context"},
    {3, Kind::text, "timestamp"},
    {4, Kind::text, "context_key"},
    {5, Kind::text, "system"},
    {6, Kind::text, "project"},
    {7, Kind::text, "creator_id"},
    {8, Kind::json, "extensions"},
}};

// Fields of SerializedUnit and UnitInsertRow read here by position.
constexpr std::size_t kUnitField = 0, kTagsField = 1, kPartsField = 2, kCommentsField = 3;
constexpr std::size_t kUnitId = 1, kUnitKey = 2, kSourceText = 3, kTargetText = 4,
                      kSourceLocale = 5, kTargetLocale = 6, kPreviousSource = 8, kNextSource = 9,
                      kPluralVariant = 13, kPluralCategory = 15, kUnitExtensions = 16;
// Fields of TagInsertRow read by the de-duplication.
constexpr std::size_t kTagId = 2, kTagType = 3, kTagOrder = 5, kTagOriginalText = 9,
                      kTagIsSource = 11;

const pavix::py::ModuleAttribute kSerializedUnit{"pavix.db.models", "SerializedUnit"};
const pavix::py::ModuleAttribute kTagRow{"pavix.db.models", "TagInsertRow"};
const pavix::py::ModuleAttribute kPartRow{"pavix.db.models", "PartInsertRow"};
const pavix::py::ModuleAttribute kCommentRow{"pavix.db.models", "CommentInsertRow"};

void expect_type(PyObject* value, const pavix::py::ModuleAttribute& cls, const char* expected) {
  Ref type = cls.get();
  if (!type) fail();
  pavix::py::expect_record(value, type.get(), expected);
}

Ref field(PyObject* record, std::size_t index) {
  Ref value(pavix::record::checked_field(record, index));
  if (!value) fail();
  return value;
}

std::string_view utf8_of(PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);  // strict: lone surrogates raise
  if (!data) fail();
  return {data, static_cast<std::size_t>(size)};
}

std::string_view text_of(PyObject* value, const char* name) {
  if (!PyUnicode_Check(value)) {
    std::string expected = std::string(name) + ": str";
    pavix::py::throw_expected(expected.c_str(), value);
  }
  return utf8_of(value);
}

// What a row walk does with each value besides measuring it.
struct Walk {
  bool check = false;    // refuse U+0000 and non-finite numbers
  std::string* copy{};   // COPY text being written, or null
  PyObject* unit_key{};  // names the unit in a refusal
  PyObject* owner{};     // written in place of a child row's load_id (its unit's id), or null
};

[[noreturn]] void refuse(const Walk& walk, const char* what, const char* column) {
  std::string key(walk.unit_key ? utf8_of(walk.unit_key) : std::string_view{});
  pavix::throw_error(pavix::ErrorCode::tm_unit_value_not_storable, key, what, column);
}

struct RecursionGuard {
  RecursionGuard() {
    if (Py_EnterRecursiveCall(" while measuring a JSON value")) fail();
  }
  ~RecursionGuard() { Py_LeaveRecursiveCall(); }
};

void append_decimal(std::string& out, PyObject* number) {
  int overflow = 0;
  const long long small = PyLong_AsLongLongAndOverflow(number, &overflow);
  if (small == -1 && PyErr_Occurred()) fail();
  if (!overflow && PyLong_CheckExact(number)) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, small);
    out.append(buffer, end);
    return;
  }
  Ref text(PyLong_Type.tp_repr(number));
  if (!text) fail();
  out.append(utf8_of(text.get()));
}

// Compact JSON as json.dumps(value, ensure_ascii=False, separators=(",", ":")) writes it.
void append_json(std::string& out, PyObject* value, const Walk& walk, const char* column) {
  RecursionGuard guard;
  if (PyUnicode_Check(value)) {
    std::string_view text = utf8_of(value);
    if (walk.check && text.find('\0') != std::string_view::npos) refuse(walk, "U+0000", column);
    pavix::text::append_json_string(out, text);
  } else if (value == Py_None) {
    out.append("null");
  } else if (value == Py_True) {
    out.append("true");
  } else if (value == Py_False) {
    out.append("false");
  } else if (PyLong_Check(value)) {
    append_decimal(out, value);
  } else if (PyFloat_Check(value)) {
    const double number = PyFloat_AS_DOUBLE(value);
    if (number != number || number == Py_HUGE_VAL || number == -Py_HUGE_VAL) {
      if (walk.check) refuse(walk, "a number that is not finite", column);
      out.append(number != number ? "NaN" : number > 0 ? "Infinity" : "-Infinity");
    } else {
      char* text = PyOS_double_to_string(number, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
      if (!text) fail();
      out.append(text);
      PyMem_Free(text);
    }
  } else if (PyList_Check(value) || PyTuple_Check(value)) {
    nb::object items = pavix::py::fast_sequence(value);
    out.push_back('[');
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
      if (i) out.push_back(',');
      Ref item = Ref::borrow(PySequence_Fast_GET_ITEM(items.ptr(), i));
      append_json(out, item.get(), walk, column);
    }
    out.push_back(']');
  } else if (PyDict_Check(value)) {
    nb::tuple members = pavix::py::dict_items_snapshot(value);
    out.push_back('{');
    bool first = true;
    for (nb::handle member : members) {
      if (!first) out.push_back(',');
      first = false;
      PyObject* key = PyTuple_GET_ITEM(member.ptr(), 0);
      if (!PyUnicode_Check(key)) pavix::py::throw_expected("JSON object key: str", key);
      append_json(out, key, walk, column);
      out.push_back(':');
      append_json(out, PyTuple_GET_ITEM(member.ptr(), 1), walk, column);
    }
    out.push_back('}');
  } else {
    pavix::throw_error(pavix::ErrorCode::not_json_serializable,
                       std::string_view(Py_TYPE(value)->tp_name).substr(0, 100));
  }
}

// Whether a Python integer fits a signed server column of `bits` bits.
bool fits_column(PyObject* number, int bits) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(number, &overflow);
  if (value == -1 && PyErr_Occurred()) fail();
  if (overflow) return false;
  const long long limit = bits >= 64 ? std::numeric_limits<long long>::max()
                                     : (static_cast<long long>(1) << (bits - 1)) - 1;
  return value >= -limit - 1 && value <= limit;
}

// Measures one row (its column count plus each value's measure) and, when walk.copy is set,
// writes the row's COPY text line.
template <std::size_t N>
std::size_t walk_row(PyObject* row, const std::array<Column, N>& columns, const Walk& walk) {
  std::size_t bytes = N;
  std::string scratch;
  bool first = true;
  for (const Column& column : columns) {
    if (walk.copy && !first) walk.copy->push_back('\t');
    first = false;
    Ref value =
        column.field == 0 && walk.owner ? Ref::borrow(walk.owner) : field(row, column.field);
    PyObject* v = value.get();
    const bool absent = v == Py_None;
    if (absent && (column.kind == Kind::optional_text || column.kind == Kind::optional_integer)) {
      bytes += 2;
      if (walk.copy) pavix::db::append_copy_null(*walk.copy);
      continue;
    }
    scratch.clear();
    switch (column.kind) {
      case Kind::text:
      case Kind::optional_text:
        scratch.append(text_of(v, column.name));
        if (walk.check && scratch.find('\0') != std::string::npos)
          refuse(walk, "U+0000", column.name);
        break;
      case Kind::integer:
      case Kind::optional_integer:
        if (!PyLong_Check(v)) {
          std::string expected = std::string(column.name) + ": int";
          pavix::py::throw_expected(expected.c_str(), v);
        }
        if (walk.check && !fits_column(v, column.bits))
          refuse(walk, "an integer out of range", column.name);
        append_decimal(scratch, v);
        break;
      case Kind::flag:
        bytes += 1;
        if (walk.copy) walk.copy->push_back(PyObject_IsTrue(v) ? 't' : 'f');
        continue;
      case Kind::json:
        append_json(scratch, v, walk, column.name);
        break;
    }
    bytes += scratch.size();
    if (walk.copy && !pavix::db::append_copy_value(*walk.copy, scratch))
      refuse(walk, "U+0000", column.name);
  }
  if (walk.copy) walk.copy->push_back('\n');
  return bytes;
}

struct Children {
  nb::object tags, parts, comments;
};

Children children_of(PyObject* item) {
  expect_type(item, kSerializedUnit, "item: SerializedUnit");
  return {pavix::py::fast_sequence(field(item, kTagsField).get(), "tags: list"),
          pavix::py::fast_sequence(field(item, kPartsField).get(), "parts: list"),
          pavix::py::fast_sequence(field(item, kCommentsField).get(), "comments: list")};
}

template <std::size_t N>
std::size_t walk_children(nb::handle rows, const std::array<Column, N>& columns,
                          const pavix::py::ModuleAttribute& cls, const char* expected,
                          const Walk& walk) {
  std::size_t bytes = 0;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(rows.ptr()); ++i) {
    Ref row = Ref::borrow(PySequence_Fast_GET_ITEM(rows.ptr(), i));
    expect_type(row.get(), cls, expected);
    bytes += walk_row(row.get(), columns, walk);
  }
  return bytes;
}

std::size_t unit_bytes(PyObject* item, bool check) {
  Children children = children_of(item);
  Ref unit = field(item, kUnitField);
  Ref key = field(unit.get(), kUnitKey);
  Walk walk{check, nullptr, key.get()};
  std::size_t bytes = walk_row(unit.get(), kUnitColumns, walk);
  bytes += walk_children(children.tags, kTagColumns, kTagRow, "tag: TagInsertRow", walk);
  bytes += walk_children(children.parts, kPartColumns, kPartRow, "part: PartInsertRow", walk);
  bytes += walk_children(children.comments, kCommentColumns, kCommentRow,
                         "comment: CommentInsertRow", walk);
  return bytes;
}

std::size_t serialized_unit_bytes(nb::handle item) {
  return unit_bytes(item.ptr(), false);
}

std::size_t storable_unit_bytes(nb::handle item) {
  return unit_bytes(item.ptr(), true);
}

// Ends the unit row's line with whether its translation can be carried over to any query
// (pavix::db::target_maps_to_source), as the native batches write it.
void append_maps_to_source(std::string& line, PyObject* unit) {
  Ref source = field(unit, kSourceText);
  Ref target = field(unit, kTargetText);
  std::optional<std::string_view> translation;
  if (target.get() != Py_None) translation = text_of(target.get(), "target_text");
  const std::optional<bool> maps =
      pavix::db::target_maps_to_source(text_of(source.get(), "source_text"), translation);
  line.back() = '\t';  // the row's line goes on with its last column
  if (maps) {
    line.push_back(*maps ? 't' : 'f');
  } else {
    pavix::db::append_copy_null(line);
  }
  line.push_back('\n');
}

nb::tuple copy_texts(const std::array<std::string, 4>& out) {
  auto bytes = [](const std::string& text) {
    return nb::steal(PyBytes_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  };
  return nb::make_tuple(bytes(out[0]), bytes(out[1]), bytes(out[2]), bytes(out[3]));
}

// The COPY text of a batch: one buffer per staging table, in batch order.
nb::tuple encode_copy_batch(nb::handle batch) {
  if (const RowSetBatch* native = native_batch(batch)) {
    pavix::db::CopyTexts out;
    for (std::size_t i = 0; i < native->size(); ++i)
      pavix::db::append_staged_copy(out, native->rows(i));
    return copy_texts(out);
  }
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  std::array<std::string, 4> out;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(items.ptr(), i);
    Children children = children_of(item);
    Ref unit = field(item, kUnitField);
    Ref key = field(unit.get(), kUnitKey);
    walk_row(unit.get(), kUnitColumns, Walk{true, &out[0], key.get()});
    append_maps_to_source(out[0], unit.get());
    walk_children(children.tags, kTagColumns, kTagRow, "tag: TagInsertRow",
                  Walk{true, &out[1], key.get()});
    walk_children(children.parts, kPartColumns, kPartRow, "part: PartInsertRow",
                  Walk{true, &out[2], key.get()});
    walk_children(children.comments, kCommentColumns, kCommentRow, "comment: CommentInsertRow",
                  Walk{true, &out[3], key.get()});
  }
  return copy_texts(out);
}

// The next batch of a load: row sets taken from `units` (an iterator) while the batch holds
// fewer than `batch_size` and their measures stay within `max_batch_bytes`. `carried` is the
// (row set, measure) pair that did not fit the batch before, or None. Returns (batch,
// carried) with the pair that did not fit this batch, or None when the iterator has ended.
// A row set measuring more than the budget alone fails before its batch is handed out.
nb::tuple take_load_batch(nb::handle units, nb::handle carried, nb::handle batch_limit,
                          nb::handle byte_limit) {
  // Checked at the load's call (both at least 1); Python integers of any size are taken.
  const auto limit = [](nb::handle value) {
    return static_cast<std::size_t>(std::max<int64_t>(1, pavix::py::saturated_int64(value.ptr())));
  };
  const std::size_t batch_size = limit(batch_limit);
  const std::size_t max_batch_bytes = limit(byte_limit);
  nb::list batch;
  std::size_t batch_bytes = 0;
  if (!carried.is_none()) {
    pavix::py::expect_tuple_of_size(carried, 2, "carried: tuple[SerializedUnit, int]");
    batch.append(carried[0]);
    batch_bytes = nb::cast<std::size_t>(carried[1]);
  }
  while (true) {
    PyObject* next = PyIter_Next(units.ptr());
    if (!next) {
      if (PyErr_Occurred()) fail();
      return nb::make_tuple(batch, nb::none());
    }
    nb::object item = nb::steal(next);
    // Also refuses what the server cannot store, naming the unit, before any of it is sent.
    const std::size_t item_bytes = unit_bytes(item.ptr(), true);
    if (item_bytes > max_batch_bytes) {
      nb::object key = pavix::py::read_field(pavix::py::read_field(item, kUnitField), kUnitKey);
      pavix::throw_error(pavix::ErrorCode::tm_unit_too_large, utf8_of(key.ptr()), item_bytes,
                         max_batch_bytes);
    }
    const std::size_t size = static_cast<std::size_t>(PyList_GET_SIZE(batch.ptr()));
    if (size > 0 && (size >= batch_size || batch_bytes + item_bytes > max_batch_bytes))
      return nb::make_tuple(batch, nb::make_tuple(item, item_bytes));
    batch.append(item);
    batch_bytes += item_bytes;
  }
}

// Appends a text to a key with its length first, so no two different field lists give the
// same key whatever the texts hold.
void append_key_part(std::string& key, std::string_view text) {
  key.append(std::to_string(text.size()));
  key.push_back(':');
  key.append(text);
}

// The source tags of a row set (type and original text), in tag order, as the stored identity
// takes them; tag orders were checked to fit 64 bits before the batch was taken.
void append_source_codes(std::string& key, nb::handle tags) {
  struct Code {
    long long order;
    std::string_view id, type, original;
  };
  std::vector<Code> codes;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(tags.ptr()); ++i) {
    PyObject* tag = PySequence_Fast_GET_ITEM(tags.ptr(), i);
    expect_type(tag, kTagRow, "tag: TagInsertRow");
    Ref is_source = field(tag, kTagIsSource);
    if (PyObject_IsTrue(is_source.get()) != 1) continue;
    Ref order = field(tag, kTagOrder);
    const long long value = PyLong_AsLongLong(order.get());
    if (value == -1 && PyErr_Occurred()) fail();
    // The texts stay alive with the batch's records while the key is built.
    codes.push_back({value, text_of(field(tag, kTagId).get(), "tag_id"),
                     text_of(field(tag, kTagType).get(), "tag_type"),
                     text_of(field(tag, kTagOriginalText).get(), "original_text")});
  }
  std::sort(codes.begin(), codes.end(), [](const Code& a, const Code& b) {
    return a.order != b.order ? a.order < b.order : a.id < b.id;
  });
  for (const Code& code : codes) {
    append_key_part(key, code.type);
    append_key_part(key, code.original);
  }
}

// A text of the unit's extensions (its message context, its plural index), told apart from
// none.
void append_extension_text(std::string& key, PyObject* extensions, const char* name) {
  PyObject* context = PyDict_Check(extensions) ? PyDict_GetItemString(extensions, name) : nullptr;
  if (context && PyUnicode_Check(context)) {
    key.push_back('+');
    append_key_part(key, utf8_of(context));
  } else {
    key.push_back('-');
  }
}

// A row set's stored identity: the source as it stands, the target (absent apart from every
// text), both locales, the neighbouring sources, the message context, the plural form and its
// index and the source's inline codes; an untranslated unit also keys on its unit key, as the
// merge matches such units by it.
void identity_key(PyObject* item, std::string& key) {
  expect_type(item, kSerializedUnit, "item: SerializedUnit");
  Ref unit = field(item, kUnitField);
  key.clear();
  append_key_part(key, text_of(field(unit.get(), kSourceText).get(), "source_text"));
  Ref target = field(unit.get(), kTargetText);
  if (target.get() == Py_None) {
    key.append("-|");
    append_key_part(key, text_of(field(unit.get(), kUnitKey).get(), "unit_key"));
  } else {
    key.append("+");
    append_key_part(key, text_of(target.get(), "target_text"));
  }
  append_key_part(key, text_of(field(unit.get(), kSourceLocale).get(), "source_locale"));
  append_key_part(key, text_of(field(unit.get(), kTargetLocale).get(), "target_locale"));
  for (std::size_t index : {kPreviousSource, kNextSource})
    append_key_part(key, text_of(field(unit.get(), index).get(), "context source"));
  Ref extensions = field(unit.get(), kUnitExtensions);
  for (const char* name : {"po_msgctxt", "gettext_index"})
    append_extension_text(key, extensions.get(), name);
  for (std::size_t index : {kPluralVariant, kPluralCategory})
    append_key_part(key, text_of(field(unit.get(), index).get(), "plural form"));
  append_source_codes(key, pavix::py::fast_sequence(field(item, kTagsField).get(), "tags: list"));
}

// The rows of a batch without the repeats of an earlier row's stored identity.
nb::object deduplicate_batch(nb::handle batch) {
  if (const RowSetBatch* native = native_batch(batch)) {
    std::unordered_set<std::string_view> seen;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < native->size(); ++i)
      if (seen.insert(native->identity(i)).second) kept.push_back(i);
    return batch_object(native->picked(kept));
  }
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  std::unordered_set<std::string> seen;
  nb::list kept;
  std::string key;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(items.ptr(), i);
    identity_key(item, key);
    if (seen.insert(key).second) kept.append(nb::handle(item));
  }
  return kept;
}

// The rows of a de-duplicated batch sorted by their stored identity, byte by byte: every load
// writes (and so locks) the rows of one batch in this order, so two loads of the same units
// wait for each other in one direction and never in a circle.
nb::object in_identity_order(nb::handle batch) {
  if (const RowSetBatch* native = native_batch(batch)) {
    std::vector<std::size_t> order(native->size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return native->identity(a) < native->identity(b);
    });
    return batch_object(native->picked(order));
  }
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(items.ptr());
  std::vector<std::pair<std::string, Py_ssize_t>> keyed(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    auto& [key, position] = keyed[static_cast<std::size_t>(i)];
    identity_key(PySequence_Fast_GET_ITEM(items.ptr(), i), key);
    position = i;
  }
  // Rows of one identity (a batch that was not de-duplicated) keep their batch order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nb::list ordered;
  for (const auto& [key, position] : keyed)
    ordered.append(nb::handle(PySequence_Fast_GET_ITEM(items.ptr(), position)));
  return ordered;
}

// The identities one load has brought so far, by a hash of each: a row whose identity no earlier
// batch brought cannot meet a row of this load in the stored table. Two identities that share a
// hash only send a row through the merge, so the hash need not be exact. Into a memory in use it
// holds the keys of the rows stored when it was given them (stored_source_keys.hpp) as well: a
// row whose key is among them may meet one of them.
class LoadIdentities {
 public:
  // Takes the stored rows' keys, 8 bytes each, as the server packs them.
  void hold_stored(nb::bytes packed) {
    if (packed.size() % sizeof(std::uint64_t) != 0)
      pavix::py::throw_expected("packed: bytes of whole 8-byte keys", packed.ptr());
    stored_.add_packed({packed.c_str(), packed.size()});
    holding_ = true;
  }

  // Takes the identities of a de-duplicated batch; returns (new, repeated): its rows whose
  // identity none of the batches before brought and whose key no stored row has, and the
  // others, each in batch order.
  nb::tuple split(nb::handle batch) {
    if (const RowSetBatch* native = native_batch(batch)) {
      std::vector<std::size_t> fresh, repeated;
      for (std::size_t i = 0; i < native->size(); ++i) {
        const pavix::db::UnitRow& unit = native->rows(i).unit;
        const bool is_new = seen_.insert(std::hash<std::string>{}(native->identity(i))).second;
        (is_new && !stored(unit.source_text, unit.target_locale, unit.target_text) ? fresh
                                                                                   : repeated)
            .push_back(i);
      }
      return nb::make_tuple(batch_object(native->picked(fresh)),
                            batch_object(native->picked(repeated)));
    }
    nb::object items = pavix::py::fast_sequence(batch, "batch: list");
    nb::list fresh, repeated;
    std::string key;
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
      PyObject* item = PySequence_Fast_GET_ITEM(items.ptr(), i);
      identity_key(item, key);
      bool is_new = seen_.insert(std::hash<std::string>{}(key)).second;
      if (is_new && holding_) {
        Ref unit = field(item, kUnitField);
        Ref target = field(unit.get(), kTargetText);
        std::optional<std::string_view> target_text;
        if (target.get() != Py_None) target_text = text_of(target.get(), "target_text");
        is_new =
            !stored(text_of(field(unit.get(), kSourceText).get(), "source_text"),
                    text_of(field(unit.get(), kTargetLocale).get(), "target_locale"), target_text);
      }
      (is_new ? fresh : repeated).append(nb::handle(item));
    }
    return nb::make_tuple(fresh, repeated);
  }

 private:
  bool stored(std::string_view source, std::string_view target_locale,
              std::optional<std::string_view> target) const {
    return holding_ && stored_.holds(pavix::db::stored_source_key(source, target_locale, target));
  }

  std::unordered_set<std::size_t> seen_;
  pavix::db::StoredSourceKeys stored_;
  bool holding_ = false;
};

// Appends one element of a text[] literal: quoted, with its quotes and backslashes escaped.
void append_array_element(std::string& out, std::string_view text) {
  out.push_back(out.empty() ? '{' : ',');
  out.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

nb::tuple text_arrays(std::array<std::string, 3>& arrays) {
  nb::list out;
  for (std::string& array : arrays) {
    array.append(array.empty() ? "{}" : "}");
    out.append(pavix::py::to_str(array));
  }
  return nb::make_tuple(out[0], out[1], out[2]);
}

// The source texts, target locales and target texts (NULL when untranslated) of a batch's
// rows, in batch order, as three text[] literals: what the memory is asked whether it already
// holds, sent as three values rather than one per row.
nb::tuple batch_sources(nb::handle batch) {
  std::array<std::string, 3> arrays;
  if (const RowSetBatch* native = native_batch(batch)) {
    for (std::size_t i = 0; i < native->size(); ++i) {
      const pavix::db::UnitRow& unit = native->rows(i).unit;
      append_array_element(arrays[0], unit.source_text);
      append_array_element(arrays[1], unit.target_locale);
      if (!unit.target_text)
        arrays[2].append(arrays[2].empty() ? "{NULL" : ",NULL");
      else
        append_array_element(arrays[2], *unit.target_text);
    }
    return text_arrays(arrays);
  }
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(items.ptr(), i);
    expect_type(item, kSerializedUnit, "item: SerializedUnit");
    Ref unit = field(item, kUnitField);
    append_array_element(arrays[0], text_of(field(unit.get(), kSourceText).get(), "source_text"));
    append_array_element(arrays[1],
                         text_of(field(unit.get(), kTargetLocale).get(), "target_locale"));
    Ref target = field(unit.get(), kTargetText);
    if (target.get() == Py_None)
      arrays[2].append(arrays[2].empty() ? "{NULL" : ",NULL");
    else
      append_array_element(arrays[2], text_of(target.get(), "target_text"));
  }
  return text_arrays(arrays);
}

// Splits a batch by the positions `chosen` names: (the rows not chosen, the rows chosen), each
// in batch order.
nb::tuple split_rows(nb::handle batch, nb::handle chosen) {
  const RowSetBatch* native = native_batch(batch);
  nb::object items;
  if (!native) items = pavix::py::fast_sequence(batch, "batch: list");
  nb::object positions = pavix::py::fast_sequence(chosen, "chosen: list[int]");
  const Py_ssize_t count =
      native ? static_cast<Py_ssize_t>(native->size()) : PySequence_Fast_GET_SIZE(items.ptr());
  std::vector<bool> is_chosen(static_cast<std::size_t>(count), false);
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(positions.ptr()); ++i) {
    const Py_ssize_t at = PyLong_AsSsize_t(PySequence_Fast_GET_ITEM(positions.ptr(), i));
    if (at == -1 && PyErr_Occurred()) fail();
    if (at < 0 || at >= count)
      pavix::py::throw_expected("chosen: positions in the batch",
                                PySequence_Fast_GET_ITEM(positions.ptr(), i));
    is_chosen[static_cast<std::size_t>(at)] = true;
  }
  if (native) {
    std::vector<std::size_t> others, picked;
    for (std::size_t i = 0; i < native->size(); ++i) (is_chosen[i] ? picked : others).push_back(i);
    return nb::make_tuple(batch_object(native->picked(others)),
                          batch_object(native->picked(picked)));
  }
  nb::list others, picked;
  for (Py_ssize_t i = 0; i < count; ++i)
    (is_chosen[static_cast<std::size_t>(i)] ? picked : others)
        .append(nb::handle(PySequence_Fast_GET_ITEM(items.ptr(), i)));
  return nb::make_tuple(others, picked);
}

// The COPY text of a batch that goes straight into the stored tables: unit rows with their
// source's code identity last, child rows under their unit's id.
nb::tuple encode_stored_batch(nb::handle batch) {
  if (const RowSetBatch* native = native_batch(batch)) {
    pavix::db::CopyTexts out;
    for (std::size_t i = 0; i < native->size(); ++i)
      pavix::db::append_stored_copy(out, native->rows(i));
    return copy_texts(out);
  }
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  std::array<std::string, 4> out;
  std::string identity;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    PyObject* item = PySequence_Fast_GET_ITEM(items.ptr(), i);
    Children children = children_of(item);
    Ref unit = field(item, kUnitField);
    Ref key = field(unit.get(), kUnitKey);
    Ref id = field(unit.get(), kUnitId);
    const Walk walk{true, &out[0], key.get()};
    walk_row(unit.get(), kStoredUnitColumns, walk);
    append_maps_to_source(out[0], unit.get());
    identity.clear();
    append_source_codes(identity, children.tags);
    out[0].back() = '\t';  // the row's line goes on with its last column
    if (!pavix::db::append_copy_value(out[0], identity)) refuse(walk, "U+0000", "tags");
    out[0].push_back('\n');
    walk_children(children.tags, kTagColumns, kTagRow, "tag: TagInsertRow",
                  Walk{true, &out[1], key.get(), id.get()});
    walk_children(children.parts, kPartColumns, kPartRow, "part: PartInsertRow",
                  Walk{true, &out[2], key.get(), id.get()});
    walk_children(children.comments, kCommentColumns, kCommentRow, "comment: CommentInsertRow",
                  Walk{true, &out[3], key.get(), id.get()});
  }
  return copy_texts(out);
}

}  // namespace

PAVIX_BINDINGS(db_staged_rows) {
  nb::module_ db = pavix::bind::submodule(m, "db", "Translation memory");
  db.def("serialized_unit_bytes", &serialized_unit_bytes, nb::arg("item"));
  db.def("storable_unit_bytes", &storable_unit_bytes, nb::arg("item"));
  db.def("encode_copy_batch", &encode_copy_batch, nb::arg("batch"));
  db.def("take_load_batch", &take_load_batch, nb::arg("units"), nb::arg("carried").none(),
         nb::arg("batch_size"), nb::arg("max_batch_bytes"));
  db.def("deduplicate_batch", &deduplicate_batch, nb::arg("batch"));
  db.def("in_identity_order", &in_identity_order, nb::arg("batch"));
  db.def("encode_stored_batch", &encode_stored_batch, nb::arg("batch"));
  db.def("batch_sources", &batch_sources, nb::arg("batch"));
  db.def("split_rows", &split_rows, nb::arg("batch"), nb::arg("chosen"));
  nb::class_<LoadIdentities>(db, "LoadIdentities")
      .def(nb::init<>())
      .def("hold_stored", &LoadIdentities::hold_stored, nb::arg("packed"))
      .def("split", &LoadIdentities::split, nb::arg("batch"));
}
