/*
 * Links the units that are plural forms of one gettext message. The caller's roots dict maps a
 * base id to the root's msgid, plural object and extensions; later forms take their msgid from it
 * and may supply the plural msgid it lacks. markup_plural receives a parsed form, while
 * record_plural works out base and index from the unit and group ids. Units of one message must
 * share the same dict, and the first one seen becomes the root whatever its index.
 * catalogue_plural_rule stands apart and reads the plural rule from the extractor's metadata.
 */
#include "bindings/xliff/plural_roots.hpp"

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/text.hpp"
#include "po/plural_rule.hpp"

namespace nb = nanobind;

namespace pavix::xliff::binding {
namespace {

// Mirrors the tuples stored in roots, in the same order. It holds its own references, so it stays
// usable after the dict entry is replaced.
struct RootEntry {
  nb::object msgid, plural, extensions;
};

std::optional<RootEntry> root_entry(nb::dict roots, nb::handle base) {
  nb::object entry = py::dict_lookup(roots, base);
  if (!entry) return std::nullopt;
  return RootEntry{entry[0], entry[1], entry[2]};
}

void set_if_absent(nb::dict extensions, const char* key, nb::handle value) {
  // An existing value wins, even None. The returned reference is borrowed, so there is nothing to
  // release, and null means an error is pending.
  if (PyDict_SetDefault(extensions.ptr(), nb::str(key).ptr(), value.ptr()) == nullptr) {
    pavix::py::throw_pending();
  }
}

// A value that is not a string counts as not empty, so complete_root leaves such a variant alone.
bool empty_text(nb::handle text) {
  return PyUnicode_Check(text.ptr()) && PyUnicode_GET_LENGTH(text.ptr()) == 0;
}

// A later form completes a root that had no plural msgid yet.
void complete_root(const RootEntry& root, nb::handle plural_msgid) {
  // An empty variant marks a root still waiting for its plural msgid. If forms 1 and 2 follow form
  // 0, form 1 fills it and form 2 normally returns here.
  if (!empty_text(root.plural.attr("variant"))) return;
  root.plural.attr("variant") = plural_msgid;
  // This is the dict the root unit was registered with, so the new key also appears on that unit.
  if (PyObject_SetItem(root.extensions.ptr(), nb::str("po_msgid_plural").ptr(),
                       plural_msgid.ptr()) < 0) {
    pavix::py::throw_pending();
  }
}

nb::object fill_keys(nb::dict extensions, nb::handle msgid, nb::handle plural_msgid,
                     nb::handle index, nb::handle base, nb::object plural) {
  set_if_absent(extensions, "po_msgid", msgid);
  // An empty plural msgid writes no key, which leaves it for complete_root to add later.
  if (!empty_text(plural_msgid)) set_if_absent(extensions, "po_msgid_plural", plural_msgid);
  set_if_absent(extensions, "gettext_index", index);
  set_if_absent(extensions, "po_entry_index", base);
  return plural;
}

}  // namespace

// Gives None when the metadata is absent, is not a string or carries no rule.
nb::object catalogue_plural_rule(nb::handle extractor) {
  nb::object extensions = extractor.attr("extensions");
  nb::object metadata = py::dict_lookup(extensions, nb::str("po_metadata_json"));
  if (!metadata || !PyUnicode_Check(metadata.ptr())) return nb::none();
  const std::optional<std::string> rule =
      po::carried_plural_rule_of_metadata(py::utf8_view(metadata));
  return rule ? nb::object(py::to_str(*rule)) : nb::none();
}

nb::object markup_plural(nb::dict roots, const PluralForm& form, nb::dict extensions,
                         const UnitRecords& records, nb::object* root_base) {
  nb::str base = py::to_str(form.base_id);
  nb::str index = py::to_str(form.index);
  nb::object source = py::to_str(form.source);
  nb::object given_plural = py::dict_lookup(extensions, nb::str("po_msgid_plural"));
  std::optional<RootEntry> root = root_entry(roots, base);
  // Index "0" opens a root even if the base is already known, and replaces the old entry below.
  if (root && form.index != "0") {
    nb::object plural_msgid = given_plural ? given_plural : source;
    complete_root(*root, plural_msgid);
    return fill_keys(extensions, root->msgid, plural_msgid, index, base,
                     records.plural(plural_msgid, index));
  }
  nb::object given_msgid = py::dict_lookup(extensions, nb::str("po_msgid"));
  nb::object msgid = given_msgid ? given_msgid : source;
  // Form 0 without a given plural gets the empty marker. A first-seen form 1 with source "files"
  // and no given values uses "files" as both msgid and plural msgid.
  nb::object plural_msgid =
      given_plural ? given_plural : (form.index == "0" ? nb::object(nb::str("")) : source);
  nb::object plural = records.plural(plural_msgid, index);
  roots[base] = nb::make_tuple(msgid, plural, extensions);
  // Written only when a root is created, so the caller can tell a root from a later form if it
  // clears the variable first.
  if (root_base) *root_base = base;
  return fill_keys(extensions, msgid, plural_msgid, index, base, plural);
}

nb::object record_plural(nb::dict roots, std::string_view unit_id, nb::handle source,
                         nb::dict extensions, const std::optional<std::string>& group_id,
                         const UnitRecords& records, nb::object* root_base) {
  const std::size_t bracket = unit_id.rfind('[');
  std::string_view index_digits;
  // For "msg[2]" the bracket is at 3 and the size is 6, leaving 3 characters and the digit "2".
  // "msg[]" leaves only 2 and is not indexed.
  bool indexed =
      bracket != std::string_view::npos && unit_id.size() - bracket > 2 && unit_id.back() == ']';
  if (indexed) {
    index_digits = unit_id.substr(bracket + 1, unit_id.size() - bracket - 2);
    for (const char c : index_digits) indexed = indexed && c >= '0' && c <= '9';
  }
  // With neither an index nor a group, the unit is not a plural form.
  if (!indexed && !group_id) return nb::none();
  std::string base_id;
  // A group id takes precedence over the text before the bracket. An empty one still makes the
  // unit plural, but the base then comes from the unit id.
  if (group_id && !group_id->empty()) {
    base_id = *group_id;
  } else if (indexed) {
    base_id = std::string(unit_id.substr(0, bracket));
  } else {
    base_id = std::string(unit_id);
  }
  const std::string index_text = indexed ? std::string(index_digits) : std::string("0");
  nb::str base = py::to_str(base_id);
  nb::str index = py::to_str(index_text);
  std::optional<RootEntry> root = root_entry(roots, base);
  if (index_text == "0" || !root) {
    nb::object variant = index_text == "0" ? nb::object(nb::str("")) : nb::borrow(source);
    nb::object plural = records.plural(variant, index);
    roots[base] = nb::make_tuple(source, plural, extensions);
    if (root_base) *root_base = base;
    return fill_keys(extensions, source, variant, index, base, plural);
  }
  complete_root(*root, source);
  return fill_keys(extensions, root->msgid, source, index, base, records.plural(source, index));
}

void replace_root(nb::dict roots, nb::handle base, nb::handle plural, nb::handle replacement) {
  std::optional<RootEntry> root = root_entry(roots, base);
  // Compared by identity, so a root that has since been registered with another plural object is
  // left untouched.
  if (!root || !root->plural.is(plural)) return;
  roots[base] =
      nb::make_tuple(root->msgid, replacement.attr("plural"), replacement.attr("extensions"));
}

}  // namespace pavix::xliff::binding
