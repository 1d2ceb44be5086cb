/*
 * Links the units that are forms of one gettext message, using a table of roots keyed by the
 * message's base id. The entry points work out base, index and msgid, then either make the unit a
 * root or complete the root already known, and finally write the form's plural data into the unit.
 * A root is first reached through its index in the batch and, once batch_built has run, through
 * its Python objects. batch_built must therefore run after each batch and before the next one is
 * filled, because the stored indexes hold for one batch only.
 */
#include "gettext_plural_forms.hpp"

#include <nanobind/nanobind.h>

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"
#include "po/plural_rule.hpp"

namespace pavix::nativeformat {
namespace {

// An existing key keeps its value, so PO keys that a unit brought along survive give_form.
void set_if_absent(unit::StringPairs& pairs, std::string_view key, const std::string& value) {
  for (const auto& pair : pairs) {
    if (pair.first == key) return;
  }
  pairs.emplace_back(std::string(key), value);
}

// Unlike set_if_absent, this overwrites, and a replaced value keeps its place in the list.
void set(unit::StringPairs& pairs, std::string_view key, const std::string& value) {
  for (auto& pair : pairs) {
    if (pair.first == key) {
      pair.second = value;
      return;
    }
  }
  pairs.emplace_back(std::string(key), value);
}

// The digits of a trailing "[N]" of `unit_id`, or nothing.
std::optional<std::string_view> bracketed_index(std::string_view unit_id, std::size_t& bracket) {
  bracket = unit_id.rfind('[');
  // At least one character must stand between the brackets: "files[]" has 7 characters with the
  // bracket at 5, and 7 - 5 = 2 is refused.
  if (bracket == std::string_view::npos || unit_id.size() - bracket <= 2 || unit_id.back() != ']')
    return std::nullopt;
  // For "files[12]" the bracket is at 5 and the length is 9, so the digits are the 2 characters
  // from position 6. The view points into `unit_id`.
  const std::string_view digits = unit_id.substr(bracket + 1, unit_id.size() - bracket - 2);
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return digits;
}

}  // namespace

void GettextPluralForms::give_form(unit::UnitRecord& unit, const std::string& msgid,
                                   const std::string& variant, const std::string& form_index,
                                   const std::string& base) const {
  unit::PluralRecord plural;
  plural.variant = variant;
  plural.extensions.emplace_back("gettext_index", form_index);
  if (rule_) plural.extensions.emplace_back(po::kPluralRuleExtension, *rule_);
  // The Plural is replaced as a whole, whereas the extensions below only gain keys they lack.
  unit.plural = std::move(plural);
  set_if_absent(unit.extensions, "po_msgid", msgid);
  // A form without a plural msgid gets no such key; complete adds it once a later form supplies
  // the text.
  if (!variant.empty()) set_if_absent(unit.extensions, "po_msgid_plural", variant);
  set_if_absent(unit.extensions, "gettext_index", form_index);
  set_if_absent(unit.extensions, "po_entry_index", base);
}

namespace {

const std::string* find(const unit::StringPairs& pairs, std::string_view key) {
  for (const auto& pair : pairs) {
    if (pair.first == key) return &pair.second;
  }
  return nullptr;
}

}  // namespace

void GettextPluralForms::make_root(const std::string& base, const std::string& msgid,
                                   const std::string& variant, std::size_t index) {
  // Assignment replaces an older root of the same base, so a new first form starts a new message.
  // The root counts as open while its variant is empty.
  roots_[base] = Root{msgid, variant.empty(), index, {}, {}};
  pending_.push_back(base);
}

void GettextPluralForms::assign_markup_form(const std::string& base, const std::string& form_index,
                                            const std::string& source,
                                            std::vector<unit::UnitRecord>& batch,
                                            std::size_t index) {
  unit::UnitRecord& unit = batch[index];
  const std::string* given_plural = find(unit.extensions, "po_msgid_plural");
  const auto found = roots_.find(base);
  std::string msgid;
  std::string variant;
  // Only a later form with a known root joins it; index "0", or a base not seen before, starts a
  // message.
  if (found != roots_.end() && form_index != "0") {
    msgid = found->second.msgid;
    variant = given_plural ? *given_plural : source;
    complete(found->second, variant, batch);
  } else {
    const std::string* given_msgid = find(unit.extensions, "po_msgid");
    msgid = given_msgid ? *given_msgid : source;
    // A first form without its own plural msgid stays empty and waits for the next form. A later
    // form that arrives without a root offers its source instead.
    variant = given_plural ? *given_plural : (form_index == "0" ? std::string() : source);
    make_root(base, msgid, variant, index);
  }
  give_form(batch[index], msgid, variant, form_index, base);
}

void GettextPluralForms::link_entry(const std::string& root_key, const std::string& form_index,
                                    const std::string& msgid, const std::string& msgid_plural,
                                    std::vector<unit::UnitRecord>& batch, std::size_t index) {
  const auto found = roots_.find(root_key);
  std::string entry_msgid = msgid;
  if (form_index == "0" || found == roots_.end()) {
    make_root(root_key, msgid, msgid_plural, index);
  } else {
    // A later form without its own msgid borrows the root's.
    if (msgid.empty()) entry_msgid = found->second.msgid;
    // An empty plural msgid is held back here, since complete would otherwise write it into the
    // root as an empty key.
    if (!msgid_plural.empty()) complete(found->second, msgid_plural, batch);
  }
  give_form(batch[index], entry_msgid, msgid_plural, form_index, root_key);
}

bool GettextPluralForms::names_form(std::string_view unit_id,
                                    const std::optional<std::string>& group_id) {
  std::size_t bracket = 0;
  return group_id || bracketed_index(unit_id, bracket);
}

void GettextPluralForms::assign(std::string_view unit_id,
                                const std::optional<std::string>& group_id, std::string_view source,
                                std::vector<unit::UnitRecord>& batch, std::size_t index) {
  std::size_t bracket = 0;
  const std::optional<std::string_view> digits = bracketed_index(unit_id, bracket);
  // An empty but present group id still counts as a group, and names_form applies the same test.
  if (!digits && !group_id) return;
  std::string base;
  // The group id takes precedence over the text before the bracket, but the bracket still gives
  // the index. Without a group, "files[1]" has base "files" and index "1"; a unit in group "g"
  // with no bracket has base "g" and index "0".
  if (group_id && !group_id->empty()) {
    base = *group_id;
  } else if (digits) {
    base = std::string(unit_id.substr(0, bracket));
  } else {
    base = std::string(unit_id);
  }
  const std::string form_index = digits ? std::string(*digits) : std::string("0");
  unit::UnitRecord& unit = batch[index];
  const auto found = roots_.find(base);
  py::Ref shared;
  // This batch's roots come first. The shared table is asked only for a later form whose base is
  // not among them, as index "0" opens a new message anyway.
  if (form_index != "0" && found == roots_.end() && shared_) shared = shared_root(base);
  std::string msgid;
  std::string variant;
  if (shared) {
    // A root of an earlier batch, already handed out: completed in the shared table.
    msgid = py::utf8_copy(PyTuple_GET_ITEM(shared.get(), 0));
    variant = source;
    // A temporary root with no pending index, which makes complete work on the two Python objects
    // rather than on the batch.
    Root root{msgid,
              true,
              {},
              py::Ref(Py_NewRef(PyTuple_GET_ITEM(shared.get(), 1))),
              py::Ref(Py_NewRef(PyTuple_GET_ITEM(shared.get(), 2)))};
    // The variant is read from the live Plural object, because the tuple does not record whether
    // an earlier form has already completed it.
    const py::Ref current(
        py::checked(PyObject_GetAttrString(root.plural.get(), "variant")).release().ptr());
    root.variant_empty = PyUnicode_Check(current.get()) && PyUnicode_GET_LENGTH(current.get()) == 0;
    complete(root, variant, batch);
  } else if (form_index == "0" || found == roots_.end()) {
    // A new message: this form is its root until another first form names the same base.
    msgid = source;
    if (form_index != "0") variant = source;
    make_root(base, msgid, variant, index);
  } else {
    msgid = found->second.msgid;
    variant = source;
    complete(found->second, variant, batch);
  }
  give_form(unit, msgid, variant, form_index, base);
}

// Gives an open root its plural msgid. If "files[0]" reads "file" and "files[1]" reads "files",
// the root's variant becomes "files"; "files[2]" then finds the root closed and changes nothing.
// An empty text leaves the root open for the next form.
void GettextPluralForms::complete(Root& root, const std::string& plural_msgid,
                                  std::vector<unit::UnitRecord>& batch) {
  if (!root.variant_empty) return;
  root.variant_empty = plural_msgid.empty();
  if (root.pending) {
    unit::UnitRecord& unit = batch[*root.pending];
    // The plural is present here because whoever makes a root calls give_form on the same unit
    // before returning.
    unit.plural->variant = plural_msgid;
    set(unit.extensions, "po_msgid_plural", plural_msgid);
    return;
  }
  static PyObject* const variant_name = PyUnicode_InternFromString("variant");
  static PyObject* const key = PyUnicode_InternFromString("po_msgid_plural");
  const nanobind::object text = py::to_str(plural_msgid);
  // The text is held in two places, the Plural and the extensions dict, and both must be updated
  // to agree.
  if (PyObject_SetAttr(root.plural.get(), variant_name, text.ptr()) < 0 ||
      PyObject_SetItem(root.extensions.get(), key, text.ptr()) < 0)
    pavix::py::throw_pending();
}

void GettextPluralForms::batch_built(const std::vector<py::Ref>& built) {
  static PyObject* const plural_name = PyUnicode_InternFromString("plural");
  static PyObject* const extensions_name = PyUnicode_InternFromString("extensions");
  for (const std::string& base : pending_) {
    const auto found = roots_.find(base);
    // A base is listed twice when a second first form replaced its root within the batch. The
    // second visit finds the root erased or no longer pending and skips it.
    if (found == roots_.end() || !found->second.pending) continue;
    Root& root = found->second;
    PyObject* data = built[*root.pending].get();
    // The index means nothing once the next batch is filled, so it is dropped before the objects
    // take over.
    root.pending.reset();
    if (shared_) {
      const nanobind::object key = py::to_str(base);
      const nanobind::object msgid = py::to_str(root.msgid);
      const py::Ref plural(py::checked(PyObject_GetAttr(data, plural_name)).release().ptr());
      const py::Ref extensions(
          py::checked(PyObject_GetAttr(data, extensions_name)).release().ptr());
      // Stored even when the variant is already known, since later forms still take their msgid
      // from this entry.
      const py::Ref entry(PyTuple_Pack(3, msgid.ptr(), plural.get(), extensions.get()));
      if (!entry || PyDict_SetItem(shared_.get(), key.ptr(), entry.get()) < 0)
        pavix::py::throw_pending();
      // With the root gone from the local table, forms in later batches look it up in the shared
      // one.
      roots_.erase(found);
      continue;
    }
    // The root itself stays in the table, because later forms still need its msgid.
    if (!root.variant_empty) continue;  // nothing left to complete
    root.plural = py::Ref(py::checked(PyObject_GetAttr(data, plural_name)).release().ptr());
    root.extensions = py::Ref(py::checked(PyObject_GetAttr(data, extensions_name)).release().ptr());
  }
  pending_.clear();
}

py::Ref GettextPluralForms::shared_root(const std::string& base) const {
  const nanobind::object key = py::to_str(base);
  PyObject* entry = PyDict_GetItemWithError(shared_.get(), key.ptr());
  if (entry == nullptr) {
    // A null result means either a missing key or a failed lookup, and only the pending exception
    // tells them apart.
    if (PyErr_Occurred()) pavix::py::throw_pending();
    return py::Ref();
  }
  // assign reads the three items with unchecked macros, so the shape has to be verified here.
  if (!PyTuple_Check(entry) || PyTuple_GET_SIZE(entry) != 3)
    throw_error(ErrorCode::gettext_plural_root_shape);
  return py::Ref(Py_NewRef(entry));
}

}  // namespace pavix::nativeformat
