// The row codec for pavix.db.serialization: a unit into the staged rows of each of its target
// locales, and stored rows back into units, one native call per unit or per batch. Units are
// read into native records and built from them by the shared data-model bridge; the rows are
// the records of pavix.db.models.
#include <nanobind/nanobind.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bindings/db/model_row_class.hpp"
#include "bindings/db/row_set_batch.hpp"
#include "bindings/db/stored_json.hpp"
#include "db/limits.hpp"
#include "db/row_codec.hpp"
#include "db/row_set_copy.hpp"
#include "pavix/common/error_table.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/iterator_protocol.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/record.hpp"
#include "pavix/py/record_argument.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/projection_format.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/record_building.hpp"
#include "record_binding/record_extraction.hpp"

namespace nb = nanobind;
using pavix::db::JsonValue;
using pavix::db::binding::ModelRowClass;
using pavix::py::checked;
using pavix::py::Ref;

namespace {

const pavix::py::ModuleAttribute& kData = pavix::py::model_class(pavix::py::ModelClass::data);
const pavix::py::ModuleAttribute& kTargetData =
    pavix::py::model_class(pavix::py::ModelClass::target_data);
const pavix::py::ModuleAttribute& kBaseStructure =
    pavix::py::model_class(pavix::py::ModelClass::base_structure);

const ModelRowClass<20> kUnitInsertRow{"UnitInsertRow",
                                       {"load_id",
                                        "id",
                                        "unit_key",
                                        "source_text",
                                        "target_text",
                                        "source_locale",
                                        "target_locale",
                                        "status",
                                        "previous_source",
                                        "next_source",
                                        "project",
                                        "domain",
                                        "usage_count",
                                        "plural_variant",
                                        "plural_count",
                                        "plural_category",
                                        "extensions",
                                        "source_match_text",
                                        "placeholder_signature",
                                        "placeholder_index_version"}};
const ModelRowClass<12> kTagInsertRow{
    "TagInsertRow",
    {"load_id", "source_locale", "tag_id", "tag_type", "position", "tag_order", "attribute_data",
     "pair_id", "original_name", "original_text", "attributes", "is_source"}};
const ModelRowClass<6> kPartInsertRow{
    "PartInsertRow", {"load_id", "source_locale", "is_source", "position", "part_type", "value"}};
const ModelRowClass<9> kCommentInsertRow{
    "CommentInsertRow",
    {"load_id", "source_locale", "context", "timestamp", "context_key", "system", "project",
     "creator_id", "extensions"}};
const ModelRowClass<4> kSerializedUnit{"SerializedUnit", {"unit", "tags", "parts", "comments"}};

const pavix::py::ModuleAttribute kUnitFetchRow{"pavix.db.models", "UnitFetchRow"};
const pavix::py::ModuleAttribute kTagFetchRow{"pavix.db.models", "TagFetchRow"};
const pavix::py::ModuleAttribute kPartFetchRow{"pavix.db.models", "PartFetchRow"};
const pavix::py::ModuleAttribute kCommentFetchRow{"pavix.db.models", "CommentFetchRow"};
const pavix::py::ModuleAttribute kUnitWithChildren{"pavix.db.models", "UnitWithChildren"};

// ---- native values into interpreter objects -----------------------------------------------

PyObject* new_text(std::string_view text) {
  return pavix::py::to_str(text).release().ptr();
}

PyObject* new_integer(std::int64_t value) {
  return checked(PyLong_FromLongLong(value)).release().ptr();
}

PyObject* new_optional_text(const std::optional<std::string>& value) {
  return value ? new_text(*value) : Py_NewRef(Py_None);
}

PyObject* new_json(const JsonValue& value);

PyObject* new_json_object(const pavix::db::JsonObject& members) {
  nb::dict out;
  for (const auto& [key, item] : members) {
    nb::object made = nb::steal(new_json(item));
    if (PyDict_SetItem(out.ptr(), pavix::py::to_str(key).ptr(), made.ptr()) != 0)
      pavix::py::throw_pending();
  }
  return out.release().ptr();
}

PyObject* new_json(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::null:
      return Py_NewRef(Py_None);
    case JsonValue::Kind::boolean:
      return Py_NewRef(value.truth ? Py_True : Py_False);
    case JsonValue::Kind::integer:
      return new_integer(value.integer);
    case JsonValue::Kind::text:
    case JsonValue::Kind::other:
      return new_text(value.text);
    case JsonValue::Kind::list: {
      nb::list out;
      for (const JsonValue& item : value.items) out.append(nb::steal(new_json(item)));
      return out.release().ptr();
    }
    case JsonValue::Kind::object:
      return new_json_object(value.members);
  }
  return Py_NewRef(Py_None);
}

PyObject* new_text_dict(const pavix::unit::StringPairs& pairs) {
  nb::dict out;
  for (const auto& [key, value] : pairs)
    if (PyDict_SetItem(out.ptr(), pavix::py::to_str(key).ptr(), pavix::py::to_str(value).ptr()))
      pavix::py::throw_pending();
  return out.release().ptr();
}

nb::object serialized_unit_record(const pavix::db::RowSet& rows) {
  const pavix::db::UnitRow& row = rows.unit;
  nb::object load_id = nb::steal(new_text(row.load_id));
  nb::object locale = nb::steal(new_text(row.source_locale));
  auto shared = [](const nb::object& value) { return Py_NewRef(value.ptr()); };
  nb::object unit = kUnitInsertRow.make({
      shared(load_id),
      new_text(row.id),
      new_text(row.unit_key),
      new_text(row.source_text),
      new_optional_text(row.target_text),
      shared(locale),
      new_text(row.target_locale),
      new_text(row.status),
      new_text(row.previous_source),
      new_text(row.next_source),
      new_text(row.project),
      new_text(row.domain),
      new_integer(row.usage_count),
      new_text(row.plural_variant),
      row.plural_count ? new_integer(*row.plural_count) : Py_NewRef(Py_None),
      new_text(row.plural_category),
      new_json_object(row.extensions),
      new_text(row.source_match_text),
      new_text(row.placeholder_signature),
      new_integer(row.placeholder_index_version),
  });
  nb::list tags, parts, comments;
  for (const pavix::db::TagRow& tag : rows.tags)
    tags.append(kTagInsertRow.make({
        shared(load_id),
        shared(locale),
        new_text(tag.tag_id),
        new_text(tag.tag_type),
        new_integer(tag.position),
        new_integer(tag.tag_order),
        new_text(tag.attribute_data),
        new_text(tag.pair_id),
        new_text(tag.original_name),
        new_text(tag.original_text),
        new_text_dict(tag.attributes),
        Py_NewRef(tag.is_source ? Py_True : Py_False),
    }));
  for (const pavix::db::PartRow& part : rows.parts)
    parts.append(kPartInsertRow.make({
        shared(load_id),
        shared(locale),
        Py_NewRef(part.is_source ? Py_True : Py_False),
        new_integer(part.position),
        new_text(part.part_type),
        new_text(part.value),
    }));
  for (const pavix::db::CommentRow& comment : rows.comments)
    comments.append(kCommentInsertRow.make({
        shared(load_id),
        shared(locale),
        new_text(comment.context),
        new_text(comment.timestamp),
        new_text(comment.context_key),
        new_text(comment.system),
        new_text(comment.project),
        new_text(comment.creator_id),
        new_text_dict(comment.extensions),
    }));
  return kSerializedUnit.make({unit.release().ptr(), tags.release().ptr(), parts.release().ptr(),
                               comments.release().ptr()});
}

// ---- writing ------------------------------------------------------------------------------

void expect_instance(nb::handle value, const pavix::py::ModuleAttribute& cls,
                     const char* expected) {
  nb::object type = pavix::py::current_value(cls);
  const int is = PyObject_IsInstance(value.ptr(), type.ptr());
  if (is < 0) pavix::py::throw_pending();
  if (!is) pavix::py::throw_expected(expected, value.ptr());
}

nb::object serialize_unit(nb::handle unit_key, nb::handle data, nb::handle source_locale,
                          nb::handle target_locale, nb::handle project, nb::handle domain) {
  const std::string key = pavix::py::utf8_copy(unit_key, "unit_key: str");
  expect_instance(data, kData, "data: Data");
  const std::string source = pavix::py::utf8_copy(source_locale, "source_locale: str");
  const std::string target = pavix::py::utf8_copy(target_locale, "target_locale: str");
  const std::string project_text = pavix::py::utf8_copy(project, "project: str");
  const std::string domain_text = pavix::py::utf8_copy(domain, "domain: str");
  pavix::unit::UnitRecord record = pavix::nativeformat::extract_data_record(data.ptr());
  // The single target is what is stored; the targets map is not read.
  record.targets.clear();
  return serialized_unit_record(
      pavix::db::serialize_unit(key, record, {source, target, project_text, domain_text}));
}

// The row sets of one document unit: one per entry of its targets, or one for its single
// target (under `target_locale`) when it has none.
// The placeholder syntaxes a reader projected into the unit's source.
void add_projected_syntaxes(const pavix::unit::UnitRecord& record, std::set<std::string>& out) {
  if (record.tags) pavix::placeholder::add_projected_syntaxes(record.tags->source_tag_map, out);
}

// The unit's key as a refusal shows it: its printable quoted form, which shows a lone
// surrogate as an escape.
std::string shown_key(nb::handle unit_key) {
  Ref shown(PyObject_Repr(unit_key.ptr()));
  if (!shown) pavix::py::throw_pending();
  return std::string(pavix::py::utf8_view(shown.get()));
}

bool has_lone_surrogate(PyObject* text) {
  if (!PyUnicode_Check(text)) return false;
  if (PyUnicode_AsUTF8AndSize(text, nullptr)) return false;
  PyErr_Clear();
  return true;
}

// Where a unit holds a text UTF-8 cannot encode, as a refusal names it: its id, source,
// target, a targets key or a target's text; "texts" for any other field.
std::string field_with_lone_surrogate(nb::handle unit_key, nb::handle data) {
  if (has_lone_surrogate(unit_key.ptr())) return "id";
  for (const char* name : {"source", "target"}) {
    nb::object value = data.attr(name);
    if (has_lone_surrogate(value.ptr())) return name;
  }
  nb::object targets = data.attr("targets");
  if (PyDict_Check(targets.ptr())) {
    for (nb::handle member : pavix::py::dict_items_snapshot(targets)) {
      nb::handle locale = PyTuple_GET_ITEM(member.ptr(), 0);
      if (has_lone_surrogate(locale.ptr())) return "targets key";
      nb::object text = nb::handle(PyTuple_GET_ITEM(member.ptr(), 1)).attr("text");
      if (has_lone_surrogate(text.ptr())) return "target text for " + shown_key(locale);
    }
  }
  return "texts";
}

// Refuses, naming the unit, a targets key the memory cannot store: one UTF-8 cannot encode,
// or one longer than a stored locale may be.
void refuse_unstorable_locale(nb::handle unit_key, nb::handle locale) {
  Py_ssize_t size = 0;
  if (!PyUnicode_AsUTF8AndSize(locale.ptr(), &size)) {
    PyErr_Clear();
    pavix::throw_error(pavix::ErrorCode::tm_unit_lone_surrogate, shown_key(unit_key),
                       "targets key");
  }
  if (static_cast<std::size_t>(size) > pavix::db::kMaxLocaleBytes)
    pavix::throw_error(pavix::ErrorCode::tm_unit_locale_too_long, shown_key(unit_key), size,
                       pavix::db::kMaxLocaleBytes);
}

// Refuses a targets key of an in-memory document that the memory cannot store before its
// load starts: a stream's are refused as its units come, before any of the unit is sent.
void refuse_unstorable_target_keys(nb::handle data) {
  if (!PyDict_Check(data.ptr())) return;
  for (nb::handle member : pavix::py::dict_items_snapshot(data)) {
    nb::handle unit_key = PyTuple_GET_ITEM(member.ptr(), 0);
    nb::object targets = nb::handle(PyTuple_GET_ITEM(member.ptr(), 1)).attr("targets");
    if (!PyDict_Check(targets.ptr())) continue;
    Py_ssize_t position = 0;
    PyObject *locale = nullptr, *target = nullptr;
    while (PyDict_Next(targets.ptr(), &position, &locale, &target))
      if (PyUnicode_Check(locale)) refuse_unstorable_locale(unit_key, locale);
  }
}

std::vector<pavix::db::RowSet> document_unit_rows(nb::handle item, nb::handle source_locale,
                                                  nb::handle target_locale, nb::handle project,
                                                  nb::handle domain,
                                                  std::set<std::string>* projected_syntaxes) {
  if (!PyTuple_Check(item.ptr()) || PyTuple_GET_SIZE(item.ptr()) != 2 ||
      !PyUnicode_Check(PyTuple_GET_ITEM(item.ptr(), 0)))
    pavix::py::throw_expected("document item: tuple[str, Data]", item.ptr());
  nb::handle unit_key = PyTuple_GET_ITEM(item.ptr(), 0);
  nb::handle data = PyTuple_GET_ITEM(item.ptr(), 1);
  expect_instance(data, kData, "document item: tuple[str, Data]");
  nb::object targets = data.attr("targets");
  if (PyDict_Check(targets.ptr())) {
    for (nb::handle member : pavix::py::dict_items_snapshot(targets)) {
      nb::handle locale = PyTuple_GET_ITEM(member.ptr(), 0);
      if (!PyUnicode_Check(locale.ptr()))
        pavix::py::throw_expected("targets entry: tuple[str, TargetData]", locale.ptr());
      expect_instance(PyTuple_GET_ITEM(member.ptr(), 1), kTargetData,
                      "targets entry: tuple[str, TargetData]");
      refuse_unstorable_locale(unit_key, locale);
    }
  }
  const std::string source = pavix::py::utf8_copy(source_locale, "source_locale: str");
  const std::string target = pavix::py::utf8_copy(target_locale, "target_locale: str");
  const std::string project_text = pavix::py::utf8_copy(project, "project: str");
  const std::string domain_text = pavix::py::utf8_copy(domain, "domain: str");
  std::string key;
  pavix::unit::UnitRecord record;
  try {
    key = pavix::py::utf8_copy(unit_key);
    record = pavix::nativeformat::extract_data_record(data.ptr());
  } catch (nb::python_error& error) {
    // Named before anything of the unit is sent, rather than as the codec's bare error.
    if (!error.matches(PyExc_UnicodeEncodeError)) throw;
    pavix::throw_error(pavix::ErrorCode::tm_unit_lone_surrogate, shown_key(unit_key),
                       field_with_lone_surrogate(unit_key, data));
  }
  if (projected_syntaxes) add_projected_syntaxes(record, *projected_syntaxes);
  std::vector<pavix::db::RowSet> out;
  if (record.targets.empty()) {
    out.push_back(
        pavix::db::serialize_unit(key, record, {source, target, project_text, domain_text}));
    return out;
  }
  out.reserve(record.targets.size());
  for (const pavix::unit::TargetRecord& entry : record.targets) {
    const pavix::unit::UnitRecord view = pavix::db::target_view(record, entry);
    out.push_back(
        pavix::db::serialize_unit(key, view, {source, entry.locale, project_text, domain_text}));
  }
  return out;
}

nb::list serialize_document_unit(nb::handle item, nb::handle source_locale,
                                 nb::handle target_locale, nb::handle project, nb::handle domain) {
  nb::list out;
  for (const pavix::db::RowSet& rows :
       document_unit_rows(item, source_locale, target_locale, project, domain, nullptr))
    out.append(serialized_unit_record(rows));
  return out;
}

// The lazy walk of a document: one row set per unit and target locale, in document order.
// Nothing is read before the first step; the document's item iterator is closed (when it
// offers close()) when the walk ends, fails or is closed.
class RowSetWalk {
 public:
  RowSetWalk(nb::object document, nb::object project, nb::object domain)
      : document_(std::move(document)), project_(std::move(project)), domain_(std::move(domain)) {}

  // The document's iterator runs interpreter code and may let the lock go (a streamed
  // document reads its file so): a close() from another thread meanwhile is refused ("Already
  // borrowed") and changes nothing, so the load never stops early as if the document ended.
  // A close() that went through before the end (between two steps) makes every later step
  // raise, for the same reason.
  nb::object next() {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    if (closed_) pavix::throw_error(pavix::ErrorCode::row_walk_closed);
    if (finished_) throw nb::stop_iteration();
    nb::object out;
    try {
      if (!has_row_set()) throw nb::stop_iteration();
      out = serialized_unit_record(pending_[pending_index_++]);
    } catch (const nb::builtin_exception&) {
      throw;  // the end of the walk
    } catch (...) {
      finish_after_failure();
      throw;
    }
    return out;
  }

  // The next batch of a load, held natively: row sets taken while the batch holds fewer than
  // `batch_limit` and their measures stay within `byte_limit`; None once the document has
  // ended. The row set that did not fit is kept for the next batch. Each row set is judged
  // (what the server cannot store, a row set larger than the budget alone) before its batch
  // is handed out, naming its unit. Closed as next() is.
  nb::object take_batch(nb::handle batch_limit, nb::handle byte_limit) {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    if (closed_) pavix::throw_error(pavix::ErrorCode::row_walk_closed);
    // Checked at the load's call (both at least 1); Python integers of any size are taken.
    const auto limit = [](nb::handle value) {
      return static_cast<std::size_t>(
          std::max<std::int64_t>(1, pavix::py::saturated_int64(value.ptr())));
    };
    const std::size_t batch_size = limit(batch_limit);
    const std::size_t max_batch_bytes = limit(byte_limit);
    auto store = std::make_shared<pavix::db::binding::RowSetStore>();
    std::size_t batch_bytes = 0;
    if (carried_) {
      store->rows.push_back(std::move(*carried_));
      batch_bytes = carried_bytes_;
      carried_.reset();
    }
    try {
      while (!finished_ && has_row_set()) {
        pavix::db::RowSet rows = std::move(pending_[pending_index_++]);
        pavix::db::refuse_unstorable(rows);
        const std::size_t bytes = pavix::db::row_set_bytes(rows);
        if (bytes > max_batch_bytes)
          pavix::throw_error(pavix::ErrorCode::tm_unit_too_large, rows.unit.unit_key, bytes,
                             max_batch_bytes);
        const std::size_t size = store->rows.size();
        if (size > 0 && (size >= batch_size || batch_bytes + bytes > max_batch_bytes)) {
          carried_ = std::move(rows);
          carried_bytes_ = bytes;
          break;
        }
        store->rows.push_back(std::move(rows));
        batch_bytes += bytes;
      }
    } catch (...) {
      finish_after_failure();
      throw;
    }
    if (store->rows.empty()) return nb::none();
    store->identities.resize(store->rows.size());
    for (std::size_t i = 0; i < store->rows.size(); ++i)
      pavix::db::identity_key(store->rows[i], store->identities[i]);
    return nb::cast(pavix::db::binding::RowSetBatch::whole(std::move(store)));
  }

  // The placeholder syntaxes projected in the sources of the units walked so far, sorted.
  nb::list projected_syntaxes() {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    nb::list out;
    for (const std::string& syntax : projected_syntaxes_) out.append(nb::str(syntax.c_str()));
    return out;
  }

  void close() {
    const pavix::py::BorrowFlag::Exclusive busy(borrow_);
    if (!finished_) closed_ = true;
    finish();
  }

 private:
  // Whether a row set is ready: the current unit's next one, else those of the next unit
  // read; at the document's end the walk is finished.
  bool has_row_set() {
    if (!items_) start();
    check_unit_targets_unchanged();
    if (pending_index_ < pending_.size()) return true;
    PyObject* item = PyIter_Next(items_.ptr());
    if (!item) {
      if (PyErr_Occurred()) pavix::py::throw_pending();
      finish();
      return false;
    }
    read_unit(nb::steal(item));
    return true;
  }

  // Makes the row sets of one document unit, all at once (one at least).
  void read_unit(nb::object unit) {
    unit_targets_ = nb::object();
    try {
      pending_ = document_unit_rows(unit, source_locale_, target_locale_, project_, domain_,
                                    &projected_syntaxes_);
    } catch (nb::python_error& error) {
      // An integer no 64-bit column holds (a usage count, a tag position): named by its
      // unit, before anything of the batch is sent.
      if (!error.matches(PyExc_OverflowError) || !PyTuple_Check(unit.ptr()) ||
          PyTuple_GET_SIZE(unit.ptr()) != 2 || !PyUnicode_Check(PyTuple_GET_ITEM(unit.ptr(), 0)))
        throw;
      pavix::throw_error(pavix::ErrorCode::tm_unit_integer_out_of_range,
                         pavix::py::utf8_view(PyTuple_GET_ITEM(unit.ptr(), 0)));
    }
    pending_index_ = 0;
    remember_unit_targets(unit);
  }

  void finish() {
    finished_ = true;
    pending_.clear();
    carried_.reset();
    unit_targets_ = nb::object();
    unit_target_entries_.clear();
    if (!items_ || items_closed_) return;
    items_closed_ = true;
    nb::object items = items_;
    if (PyObject_HasAttrString(items.ptr(), "close")) items.attr("close")();
  }

  void start() {
    source_locale_ = document_.attr("source_locale");
    nb::object target = document_.attr("target_locale");
    target_locale_ = target.is_none() ? nb::str("") : target;
    nb::object base = pavix::py::current_value(kBaseStructure);
    const int is_base = PyObject_IsInstance(document_.ptr(), base.ptr());
    if (is_base < 0) pavix::py::throw_pending();
    nb::object source = is_base ? document_.attr("data").attr("items")() : document_.attr("items");
    items_ = pavix::py::checked(PyObject_GetIter(source.ptr()));
  }

  // The row sets of a unit are all made when its first one is asked for. Targets added,
  // removed or replaced while the walk is still inside the unit would never be stored (or be
  // stored after their removal), so the walk checks the map until it moves past the unit.
  void remember_unit_targets(nb::handle unit) {
    // serialize_document_unit has checked the pair.
    nb::object targets = nb::handle(PyTuple_GET_ITEM(unit.ptr(), 1)).attr("targets");
    if (!PyDict_Check(targets.ptr())) return;
    unit_key_ = nb::borrow(PyTuple_GET_ITEM(unit.ptr(), 0));
    unit_targets_ = std::move(targets);
    unit_target_entries_.clear();
    Py_ssize_t position = 0;
    PyObject *locale = nullptr, *target = nullptr;
    while (PyDict_Next(unit_targets_.ptr(), &position, &locale, &target))
      unit_target_entries_.emplace_back(nb::borrow(locale), nb::borrow(target));
  }

  void check_unit_targets_unchanged() {
    if (!unit_targets_.is_valid()) return;
    const auto count = static_cast<Py_ssize_t>(unit_target_entries_.size());
    bool same = PyDict_GET_SIZE(unit_targets_.ptr()) == count;
    Py_ssize_t position = 0, index = 0;
    PyObject *locale = nullptr, *target = nullptr;
    while (same && PyDict_Next(unit_targets_.ptr(), &position, &locale, &target)) {
      const auto& [was_locale, was_target] = unit_target_entries_[index++];
      same = locale == was_locale.ptr() && target == was_target.ptr();
    }
    if (same) return;
    pavix::throw_error(pavix::ErrorCode::tm_unit_targets_changed, pavix::py::utf8_view(unit_key_),
                       count, PyDict_GET_SIZE(unit_targets_.ptr()));
  }

  // Closes the document's iterator; the failure that ended the walk is what the caller sees.
  void finish_after_failure() {
    nb::error_scope keep;
    try {
      finish();
    } catch (nb::python_error&) {
    }
  }

  nb::object document_, project_, domain_;
  nb::object source_locale_, target_locale_;
  nb::object items_;
  std::vector<pavix::db::RowSet> pending_;
  std::size_t pending_index_ = 0;
  std::optional<pavix::db::RowSet> carried_;  // taken for a batch that it did not fit
  std::size_t carried_bytes_ = 0;
  nb::object unit_key_, unit_targets_;
  std::vector<std::pair<nb::object, nb::object>> unit_target_entries_;
  std::set<std::string> projected_syntaxes_;
  bool finished_ = false;
  bool closed_ = false;  // closed by its consumer before the end
  bool items_closed_ = false;
  pavix::py::BorrowFlag borrow_;
};

// ---- reading ------------------------------------------------------------------------------

// Reads the fields of one row record of an expected class, by position.
class RowReader {
 public:
  RowReader(nb::handle record, const pavix::py::ModuleAttribute& cls, const char* expected)
      : record_(record) {
    nb::object type = pavix::py::current_value(cls);
    pavix::py::expect_record(record.ptr(), type.ptr(), expected);
  }

  nb::object field(std::size_t index) const { return pavix::py::read_field(record_, index); }
  std::string text(std::size_t index, const char* expected) const {
    return pavix::py::utf8_copy(field(index), expected);
  }
  std::optional<std::string> optional_text(std::size_t index, const char* expected) const {
    nb::object value = field(index);
    if (value.is_none()) return std::nullopt;
    return pavix::py::utf8_copy(value, expected);
  }
  std::int64_t integer(std::size_t index) const { return nb::cast<std::int64_t>(field(index)); }
  std::optional<std::int64_t> optional_integer(std::size_t index) const {
    nb::object value = field(index);
    if (value.is_none()) return std::nullopt;
    return nb::cast<std::int64_t>(value);
  }
  bool flag(std::size_t index) const {
    const int truth = PyObject_IsTrue(field(index).ptr());
    if (truth < 0) pavix::py::throw_pending();
    return truth != 0;
  }
  JsonValue json(std::size_t index) const {
    return pavix::db::binding::json_value(field(index).ptr());
  }

 private:
  nb::handle record_;
};

pavix::db::StoredRows stored_rows(nb::handle children) {
  RowReader holder(children, kUnitWithChildren, "children: UnitWithChildren");
  pavix::db::StoredRows rows;
  {
    RowReader unit(holder.field(0), kUnitFetchRow, "unit: UnitFetchRow");
    pavix::db::StoredUnit& out = rows.unit;
    out.unit_key = unit.text(1, "unit_key: str");
    out.source_text = unit.text(2, "source_text: str");
    out.target_text = unit.optional_text(3, "target_text: str | None");
    out.status = unit.text(6, "status: str");
    out.previous_source = unit.text(7, "previous_source: str");
    out.next_source = unit.text(8, "next_source: str");
    out.usage_count = unit.integer(9);
    out.plural_variant = unit.text(10, "plural_variant: str");
    out.plural_count = unit.optional_integer(11);
    out.plural_category = unit.text(12, "plural_category: str");
    out.extensions = unit.json(13);
    out.project = unit.text(14, "project: str");
    out.domain = unit.text(15, "domain: str");
  }
  nb::object tags = pavix::py::fast_sequence(holder.field(1), "tags: list");
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(tags.ptr()); ++i) {
    RowReader tag(PySequence_Fast_GET_ITEM(tags.ptr(), i), kTagFetchRow, "tag: TagFetchRow");
    pavix::db::StoredTag& out = rows.tags.emplace_back();
    out.tag_id = tag.text(2, "tag_id: str");
    out.tag_type = tag.text(3, "tag_type: str");
    out.position = tag.integer(4);
    out.tag_order = tag.integer(5);
    out.attribute_data = tag.text(6, "attribute_data: str");
    out.pair_id = tag.text(7, "pair_id: str");
    out.original_name = tag.text(8, "original_name: str");
    out.original_text = tag.text(9, "original_text: str");
    out.attributes = tag.json(10);
    out.is_source = tag.flag(11);
  }
  nb::object parts = pavix::py::fast_sequence(holder.field(2), "parts: list");
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(parts.ptr()); ++i) {
    RowReader part(PySequence_Fast_GET_ITEM(parts.ptr(), i), kPartFetchRow, "part: PartFetchRow");
    rows.parts.push_back(
        {part.flag(2), part.text(4, "part_type: str"), part.text(5, "value: str")});
  }
  nb::object comments = pavix::py::fast_sequence(holder.field(3), "comments: list");
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(comments.ptr()); ++i) {
    RowReader comment(PySequence_Fast_GET_ITEM(comments.ptr(), i), kCommentFetchRow,
                      "comment: CommentFetchRow");
    pavix::db::StoredComment& out = rows.comments.emplace_back();
    out.context = comment.text(2, "context: str");
    out.timestamp = comment.text(3, "timestamp: str");
    out.context_key = comment.text(4, "context_key: str");
    out.system = comment.text(5, "system: str");
    out.project = comment.text(6, "project: str");
    out.creator_id = comment.text(7, "creator_id: str");
    out.extensions = comment.json(8);
  }
  return rows;
}

nb::object unit_pair(const pavix::nativeformat::DataModelClasses& classes,
                     const pavix::db::StoredRows& rows) {
  pavix::unit::UnitRecord record = pavix::db::deserialize_unit(rows);
  nb::object data = checked(pavix::nativeformat::build_data_object(classes, record));
  return nb::make_tuple(pavix::py::to_str(rows.unit.unit_key), data);
}

nb::object deserialize_unit(nb::handle children) {
  const pavix::db::StoredRows rows = stored_rows(children);
  return unit_pair(pavix::nativeformat::load_data_classes(), rows);
}

// The units of a batch in order; a unit that cannot be rebuilt is its exception instead, so
// the caller can raise it in its turn and still hand out the units after it.
nb::list deserialize_units(nb::handle batch) {
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  const auto classes = pavix::nativeformat::load_data_classes();
  nb::list out;
  for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
    try {
      out.append(unit_pair(classes, stored_rows(PySequence_Fast_GET_ITEM(items.ptr(), i))));
    } catch (nb::python_error& error) {
      out.append(error.value());
    } catch (const pavix::ValueError& error) {
      out.append(nb::handle(PyExc_ValueError)(nb::str(error.what())));
    }
  }
  return out;
}

// The allocation of document keys to the units of a multilingual read: a unit key while it is
// free, else the next "key#n" that no stored row carries.
class MultilingualKeys {
 public:
  explicit MultilingualKeys(std::unordered_set<std::string> reserved)
      : reserved_(std::move(reserved)) {}

  std::string allocate(const std::string& unit_key) {
    if (used_.insert(unit_key).second) return unit_key;
    long long& number = next_suffix_.try_emplace(unit_key, 2).first->second;
    while (true) {
      std::string candidate = unit_key + "#" + std::to_string(number++);
      if (!reserved_.count(candidate) && used_.insert(candidate).second) return candidate;
    }
  }

 private:
  std::unordered_set<std::string> reserved_, used_;
  std::unordered_map<std::string, long long> next_suffix_;
};

// One unit of a multilingual read from the rows of one chunk: the first row's source, source
// tags and contexts; a target per row with a target locale; the unit's own plural, meta,
// status, comments and extensions from a row without one.
pavix::unit::UnitRecord multilingual_unit(const std::vector<pavix::unit::UnitRecord>& records,
                                          const std::vector<std::string>& target_locales,
                                          const std::vector<std::size_t>& chunk,
                                          std::vector<std::string>& locales) {
  const pavix::unit::UnitRecord& first = records[chunk.front()];
  pavix::unit::UnitRecord out;
  out.source = first.source;
  if (first.tags) {
    pavix::unit::TagsRecord& tags = out.tags.emplace();
    tags.source_tag_map = first.tags->source_tag_map;
    tags.source_parts = first.tags->source_parts;
  }
  out.previous_context = first.previous_context;
  out.next_context = first.next_context;
  for (std::size_t index : chunk) {
    const pavix::unit::UnitRecord& row = records[index];
    const std::string& locale = target_locales[index];
    if (locale.empty()) {
      out.plural = row.plural;
      out.meta = row.meta;
      out.status = row.status;
      out.comments = row.comments;
      out.extensions = row.extensions;
      continue;
    }
    pavix::unit::TargetRecord& target = out.targets.emplace_back();
    target.locale = locale;
    target.text = row.target;
    target.status = row.status;
    if (row.tags && !(row.tags->target_tag_map.empty() && row.tags->target_parts.empty())) {
      pavix::unit::TargetTagsRecord& tags = target.tags.emplace();
      tags.tag_map = row.tags->target_tag_map;
      tags.parts = row.tags->target_parts;
    }
    target.plural = row.plural;
    target.meta = row.meta;
    target.comments = row.comments;
    target.extensions = row.extensions;
    if (std::find(locales.begin(), locales.end(), locale) == locales.end())
      locales.push_back(locale);
  }
  return out;
}

// The units of a multilingual read, keyed for the document, and the target locales in the
// order first met. Rows of one unit key, source and contexts form one unit; when a locale
// repeats among them, each row is a unit of its own.
nb::tuple multilingual_units(nb::handle batch) {
  nb::object items = pavix::py::fast_sequence(batch, "batch: list");
  const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
  std::vector<pavix::unit::UnitRecord> records;
  std::vector<std::string> target_locales;
  std::vector<std::string> unit_keys;
  std::vector<std::vector<std::size_t>> groups;
  std::map<std::array<std::string, 4>, std::size_t> group_of;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    nb::handle children = PySequence_Fast_GET_ITEM(items.ptr(), static_cast<Py_ssize_t>(i));
    pavix::db::StoredRows rows = stored_rows(children);
    nb::object unit = pavix::py::read_field(children, 0);
    target_locales.push_back(pavix::py::utf8_copy(pavix::py::read_field(unit, 5)));
    records.push_back(pavix::db::deserialize_unit(rows));
    std::array<std::string, 4> identity{rows.unit.unit_key, rows.unit.source_text,
                                        rows.unit.previous_source, rows.unit.next_source};
    auto [found, added] = group_of.try_emplace(std::move(identity), groups.size());
    if (added) groups.emplace_back();
    groups[found->second].push_back(i);
    unit_keys.push_back(rows.unit.unit_key);
  }
  MultilingualKeys keys({unit_keys.begin(), unit_keys.end()});
  const auto classes = pavix::nativeformat::load_data_classes();
  std::vector<std::string> locales;
  nb::dict data;
  for (const std::vector<std::size_t>& group : groups) {
    std::unordered_map<std::string_view, int> per_locale;
    bool split = false;
    for (std::size_t index : group) split |= ++per_locale[target_locales[index]] > 1;
    std::vector<std::vector<std::size_t>> chunks;
    if (split)
      for (std::size_t index : group) chunks.push_back({index});
    else
      chunks.push_back(group);
    for (const std::vector<std::size_t>& chunk : chunks) {
      const std::string key = keys.allocate(unit_keys[group.front()]);
      const pavix::unit::UnitRecord unit =
          multilingual_unit(records, target_locales, chunk, locales);
      nb::object made = checked(pavix::nativeformat::build_data_object(classes, unit));
      if (PyDict_SetItem(data.ptr(), pavix::py::to_str(key).ptr(), made.ptr()) != 0)
        pavix::py::throw_pending();
    }
  }
  nb::list locale_list;
  for (const std::string& locale : locales) locale_list.append(pavix::py::to_str(locale));
  return nb::make_tuple(data, locale_list);
}

}  // namespace

PAVIX_BINDINGS(db_row_codec) {
  nb::module_ db = pavix::bind::submodule(m, "db", "Translation memory");
  db.def("serialize_unit", &serialize_unit, nb::arg("unit_key"), nb::arg("data"),
         nb::arg("source_locale"), nb::arg("target_locale"), nb::arg("project"), nb::arg("domain"));
  db.def(
      "serialize_document_unit",
      [](nb::handle item, nb::handle source_locale, nb::handle target_locale, nb::handle project,
         nb::handle domain) {
        return serialize_document_unit(item, source_locale, target_locale, project, domain);
      },
      nb::arg("item"), nb::arg("source_locale"), nb::arg("target_locale"), nb::arg("project"),
      nb::arg("domain"));
  auto row_set_walk_class = nb::class_<RowSetWalk>(db, "RowSetWalk")
                                .def(nb::init<nb::object, nb::object, nb::object>(),
                                     nb::arg("document"), nb::arg("project"), nb::arg("domain"));
  pavix::py::bind_iterator(row_set_walk_class, &RowSetWalk::next);
  row_set_walk_class.def("close", &RowSetWalk::close)
      .def("take_batch", &RowSetWalk::take_batch, nb::arg("batch_size"), nb::arg("max_batch_bytes"))
      .def("projected_syntaxes", &RowSetWalk::projected_syntaxes);
  // Iterating a batch makes its rows' records on demand, for a caller that looks into it; the
  // load itself never does.
  nb::class_<pavix::db::binding::RowSetBatch>(db, "RowSetBatch")
      .def("__len__", &pavix::db::binding::RowSetBatch::size)
      .def("__iter__", [](const pavix::db::binding::RowSetBatch& batch) {
        nb::list records;
        for (std::size_t i = 0; i < batch.size(); ++i)
          records.append(serialized_unit_record(batch.rows(i)));
        return nb::iter(records);
      });
  db.def("refuse_unstorable_target_keys", &refuse_unstorable_target_keys, nb::arg("data"));
  db.attr("MAX_LOCALE_BYTES") = pavix::db::kMaxLocaleBytes;
  db.def("deserialize_unit", &deserialize_unit, nb::arg("children"));
  db.def("deserialize_units", &deserialize_units, nb::arg("batch"));
  db.def("multilingual_units", &multilingual_units, nb::arg("batch"));
}
