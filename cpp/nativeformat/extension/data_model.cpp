/*
 * Resolves the Python classes and enumeration members that native code needs, and hands them out
 * as object pointers. Static tables map native enum values to Python names by position; each
 * accessor turns its argument into an index, fills a cache on first use and returns a borrowed
 * pointer. Dict keys differ: shared returns a new reference that the caller must release. A failed
 * lookup surfaces as nanobind::python_error, and all of it needs the interpreter lock.
 */
#include "data_model.hpp"

#include <nanobind/nanobind.h>

#include <string_view>
#include <vector>

namespace pavix::nativeformat {
namespace {

using py::EnumMembers;
using py::ModuleAttribute;
using py::Ref;

// A null object must come with a pending Python exception, because python_error takes over the one
// that is set.
Ref checked(Ref object) {
  if (!object) throw nanobind::python_error();
  return object;
}

constexpr const char* kStructure = "pavix.data.structure";
constexpr const char* kTagTypes = "pavix.data.tag_types";

// Indexed by ModelClass, so the entries must stay in the order of that enumeration.
const ModuleAttribute kClasses[] = {
    {kStructure, "AdjacentContext"},
    {kStructure, "BaseStructure"},
    {kStructure, "CodePart"},
    {kStructure, "Comment"},
    {kStructure, "Data"},
    {kStructure, "Meta"},
    {kStructure, "Origin"},
    {kStructure, "Plural"},
    {kStructure, "PluralCategory"},
    {kStructure, "Tags"},
    {kStructure, "TargetData"},
    {kStructure, "TargetTags"},
    {kStructure, "TextPart"},
    {kStructure, "TranslationStatus"},
    {kTagTypes, "TieData"},
    {kTagTypes, "TieType"},
};
// Checks the number of entries only: two swapped entries would still compile and return the wrong
// class.
static_assert(std::size(kClasses) == static_cast<std::size_t>(ModelClass::count));

// The values of a native name table in its order, for the enumeration with those values.
template <class Name, class Enum>
std::vector<std::string_view> values_of(std::size_t count, Name name) {
  // Casts 0 to count - 1 to the enumeration, so its values must be contiguous from zero for a
  // position to equal its value.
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

// Takes the snapshot once and keeps it in the caller's slot, so later members come from the same
// snapshot, which also keeps the borrowed result alive.
PyObject* member(std::shared_ptr<const EnumMembers::Snapshot>& snapshot, const EnumMembers& members,
                 std::size_t index) {
  if (!snapshot) {
    snapshot = members.current();
    if (!snapshot) throw nanobind::python_error();
  }
  return snapshot->member(index);
}

}  // namespace

PyObject* DataModelClasses::get(ModelClass cls) const {
  const auto index = static_cast<std::size_t>(cls);
  // The slot is a reference into the cache. When the lookup throws, it stays empty and the next
  // call tries again.
  Ref& slot = classes_[index];
  if (!slot) slot = checked(kClasses[index].get());
  return slot.get();
}

PyObject* DataModelClasses::status(const std::optional<NativeStatus>& status) const {
  return member(statuses_, kStatuses, status ? static_cast<std::size_t>(*status) : kUnknownStatus);
}

PyObject* DataModelClasses::tie_type(TagKind kind) const {
  return member(tie_types_, kTieTypes, kind);
}

PyObject* DataModelClasses::plural_category(NativePluralCategory category) const {
  return member(plural_categories_, kPluralCategories, static_cast<std::size_t>(category));
}

PyObject* DataModelClasses::shared(SharedTexts& texts, const std::string& text) {
  // Bounds the memo: longer texts rarely repeat, and a batch of many distinct texts stops
  // sharing instead of growing without limit.
  constexpr std::size_t kLongestSharedKey = 64;
  constexpr std::size_t kMostSharedKeys = 4096;
  // Passing the size keeps embedded null characters; text that is not valid UTF-8 throws.
  auto make = [&] {
    return checked(
        Ref(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()))));
  };
  // The limit counts bytes: a text of 64 is still memoized, one of 65 is made anew each time.
  if (text.size() > kLongestSharedKey) return make().release();
  if (auto found = texts.find(text); found != texts.end()) {
    return Py_NewRef(found->second.get());
  }
  Ref made = make();
  // The memo keeps its own reference, and the release below gives the other to the caller. Once
  // full, it still shares the texts it holds.
  if (texts.size() < kMostSharedKeys) texts.emplace(text, made);
  return made.release();
}

}  // namespace pavix::nativeformat
