// The data-model classes of the core package as one batch or module call sees them, on the
// toolkit's module attributes: a DataModelClasses is made per call and dropped after it; each
// class is read from its module on its first use in the call and kept for the rest of it,
// and the enumeration members come from the toolkit's snapshots, renewed whenever the module
// holds another enumeration class. So a class that a test or a program replaces is obeyed by
// the next call, a batch pays each lookup once, and a call that builds only text parts pays
// for those only.
#pragma once

#include <Python.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/pyref.hpp"
#include "unit/status.hpp"
#include "unit/tag_kind.hpp"

namespace pavix::nativeformat {

// The binding code works on the native unit records throughout.
using namespace ::pavix::unit;

using py::ModelClass;

// How a reader's texts are made into `str` (DataModelClasses::text): whether it checked them
// as UTF-8 when it read them, and whether it keeps lone surrogates as three-byte sequences.
// Values made later, on a first read, carry it with them.
struct TextDecoding {
  bool keeps_surrogates = false;
  bool checked_utf8 = false;
};

// Every accessor returns a borrowed reference owned by this object, or throws
// nanobind::python_error with the import's, the lookup's or the enumeration's exception.
class DataModelClasses {
 public:
  PyObject* get(ModelClass cls) const;

  // The TranslationStatus member of `status`; absence is UNKNOWN.
  PyObject* status(const std::optional<NativeStatus>& status) const;

  // The TieType member of a kind and the PluralCategory member of a category (their values
  // are the names of the native tables).
  PyObject* tie_type(TagKind kind) const;
  PyObject* plural_category(NativePluralCategory category) const;

  // A new reference to a `str` of `text` for use as a dict key (locales, extension and
  // attribute keys). Short keys (up to 64 bytes) repeat across units and calls, so each is
  // made once and shared through a bounded process-wide memo (see py::TextMemo), as a JSON
  // reader shares the member names it has seen. A call adds at most 4096 texts to the memo:
  // past that, texts the memo lacks are made anew, not shared.
  PyObject* key(std::string_view text) const;
  // A short text of an inline code (its id, attribute values, original text): placeholders
  // repeat the same few ("pavix-ph-1", "runtime", "%s") in unit after unit and in source and
  // target, so equal texts share one immutable `str`.
  PyObject* tie_text(std::string_view text) const;

  // The same for metadata timestamps, which files often repeat from unit to unit; kept apart
  // from the keys so that unique timestamps never crowd the keys out.
  PyObject* timestamp(std::string_view text) const;

  // A new `str` of a record's text. Records of a reader that checked every text as UTF-8
  // when it read it (the PO, JSON and sheet readers do; lone surrogates kept as three-byte
  // sequences decode as they do kept) are decoded without checking them again; any other
  // record's texts go through the interpreter's decoder, which refuses bytes that are not
  // UTF-8.
  PyObject* text(std::string_view text) const;
  void trust_checked_utf8() { checked_utf8_ = true; }
  // Records of a reader that keeps lone surrogates of its input as three-byte sequences (the
  // JSON reader, for "\ud800" escapes): their texts come back with the surrogates.
  void keep_surrogates() { surrogates_ = true; }
  bool keeps_surrogates() const { return surrogates_; }
  TextDecoding decoding() const { return {surrogates_, checked_utf8_}; }
  void decode_as(TextDecoding decoding) {
    surrogates_ = decoding.keeps_surrogates;
    checked_utf8_ = decoding.checked_utf8;
  }

 private:
  mutable std::array<py::Ref, static_cast<std::size_t>(ModelClass::count)> classes_;
  mutable std::shared_ptr<const py::EnumMembers::Snapshot> statuses_, tie_types_,
      plural_categories_;
  // How many more texts this call may add to each memo.
  mutable std::size_t keys_to_store_ = kMostStoredPerCall;
  mutable std::size_t timestamps_to_store_ = kMostStoredPerCall;
  mutable std::size_t tie_texts_to_store_ = kMostStoredPerCall;
  bool checked_utf8_ = false;
  bool surrogates_ = false;
  static constexpr std::size_t kMostStoredPerCall = 4096;
};

// The name the placeholder bindings use.
using DataModel = DataModelClasses;

// A fresh view of the data model for one call; looks nothing up yet.
inline DataModelClasses load_data_classes() {
  return {};
}

}  // namespace pavix::nativeformat
