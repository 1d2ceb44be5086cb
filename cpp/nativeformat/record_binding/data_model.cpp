/*
 * Supplies the Python classes, enumeration members and strings from which records are built.
 * Classes and enumeration snapshots are cached in the DataModelClasses object itself, while keys,
 * timestamps and inline-code texts come from three memos shared by the whole process, each with
 * its own allowance per object. A null result from a lookup or a string constructor becomes a C++
 * exception, so callers need no null test.
 */
#include "record_binding/data_model.hpp"

#include <nanobind/nanobind.h>

#include <string_view>
#include <vector>

#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/text_memo.hpp"
#include "pavix/py/valid_utf8_str.hpp"

namespace pavix::nativeformat {
namespace {

using py::EnumMembers;
using py::ModuleAttribute;
using py::Ref;

Ref checked(Ref object) {
  if (!object) pavix::py::throw_pending();
  return object;
}

constexpr const char* kStructure = py::kStructureModule;
constexpr const char* kTagTypes = py::kTagTypesModule;

// The values of a native name table in its order, for the enumeration with those values.
template <class Name, class Enum>
std::vector<std::string_view> values_of(std::size_t count, Name name) {
  // Position i holds the name of enum value i. member() later indexes by the native value, so the
  // native enumerators must run from 0 to count - 1 without gaps.
  std::vector<std::string_view> values;
  for (std::size_t i = 0; i < count; ++i) values.push_back(name(static_cast<Enum>(i)));
  return values;
}

// Indexed by NativeStatus; the last member is UNKNOWN, no status.
const EnumMembers kStatuses(kStructure, "TranslationStatus",
                            {"new", "draft", "translated", "reviewed", "approved", "rejected",
                             "unknown"});
const EnumMembers kTieTypes(kTagTypes, "TieType",
                            values_of<decltype(&tag_kind_name), TagKind>(kTagKindCount,
                                                                         &tag_kind_name));
const EnumMembers kPluralCategories(
    kStructure, "PluralCategory",
    values_of<decltype(&plural_category_name), NativePluralCategory>(kPluralCategoryCount,
                                                                     &plural_category_name));

PyObject* member(std::shared_ptr<const EnumMembers::Snapshot>& snapshot, const EnumMembers& members,
                 std::size_t index) {
  // The snapshot is taken on first use and kept in the caller's pointer, so later lookups through
  // the same object see the same members, and the borrowed member stays alive with it.
  if (!snapshot) {
    snapshot = members.current();
    if (!snapshot) pavix::py::throw_pending();
  }
  return snapshot->member(index);
}

}  // namespace

PyObject* DataModelClasses::get(ModelClass cls) const {
  const auto index = static_cast<std::size_t>(cls);
  Ref& slot = classes_[index];
  // A failed lookup throws before the assignment, so the slot stays empty and a later call tries
  // again.
  if (!slot) slot = checked(py::model_class(cls).get());
  return slot.get();
}

PyObject* DataModelClasses::status(const std::optional<NativeStatus>& status) const {
  // An absent status takes the index of UNKNOWN; a present one is its own index, so the order of
  // kStatuses must follow NativeStatus.
  return member(statuses_, kStatuses, status ? static_cast<std::size_t>(*status) : kUnknownStatus);
}

PyObject* DataModelClasses::tie_type(TagKind kind) const {
  return member(tie_types_, kTieTypes, kind);
}

PyObject* DataModelClasses::plural_category(NativePluralCategory category) const {
  return member(plural_categories_, kPluralCategories, static_cast<std::size_t>(category));
}

namespace {

// Keys name a few hundred things at most (locales, extension and attribute names, tag keys);
// timestamps repeat less, and a unique one only ever takes a slot of its own memo.
py::TextMemo<4096> g_keys;
py::TextMemo<1024> g_timestamps;
py::TextMemo<4096> g_tie_texts;

template <std::size_t kSlots>
PyObject* memo_text(py::TextMemo<kSlots>& memo, std::string_view text, std::size_t& to_store) {
  bool stored = false;
  // The memo is told whether this call may still add a text, and reports through stored whether it
  // did. Only an addition uses up the allowance, so texts found in the memo cost nothing; with 1
  // left, one new text is stored, and the next is made with storing forbidden.
  PyObject* made = memo.get(text, to_store > 0, stored);
  if (!made) pavix::py::throw_pending();
  if (stored) --to_store;
  return made;
}

}  // namespace

PyObject* DataModelClasses::key(std::string_view text) const {
  return memo_text(g_keys, text, keys_to_store_);
}

PyObject* DataModelClasses::tie_text(std::string_view text) const {
  return memo_text(g_tie_texts, text, tie_texts_to_store_);
}

PyObject* DataModelClasses::timestamp(std::string_view text) const {
  return memo_text(g_timestamps, text, timestamps_to_store_);
}

PyObject* DataModelClasses::text(std::string_view text) const {
  // The checked flag is tested first, so surrogates_ decides only for records whose texts were not
  // checked. In the last case, malformed bytes make the interpreter's decoder return null with its
  // error set, which is thrown below.
  PyObject* made = checked_utf8_ ? py::str_from_valid_utf8(text)
                   : surrogates_ ? py::new_str_keeping_surrogates(text)
                                 : PyUnicode_FromStringAndSize(
                                       text.data(), static_cast<Py_ssize_t>(text.size()));
  if (!made) pavix::py::throw_pending();
  return made;
}

}  // namespace pavix::nativeformat
