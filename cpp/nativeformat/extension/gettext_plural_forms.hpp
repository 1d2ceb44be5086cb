// The gettext plural forms of an XLIFF 1.x file built by the whole-file loader: units of a
// `group restype="x-gettext-plurals"` and units whose id ends in a bracketed number
// ("files[1]") are the forms of one message. Each form gets its Plural (variant and
// gettext_index) and the PO keys of the message; the first form (the root) learns its plural
// msgid from the next form, also when that form is read in a later batch, after the root
// has become an interpreter object. The unit parser of the core extension reads these files
// the same way, and a stream read by both shares one table with it (see the second
// constructor). Units the full unit parser read (XLIFF 1.x markup forms, TMX units with PO
// plural properties) join the same table by the rules of that parser.
#pragma once

#include <Python.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pavix/py/pyref.hpp"
#include "unit/unit_record.hpp"

namespace pavix::nativeformat {

class GettextPluralForms {
 public:
  GettextPluralForms() = default;

  // Roots are kept in `shared` (a dict), as the core extension's XLIFF reader keeps them:
  // root id to (msgid, Plural, extensions dict). A root made here is stored there once its
  // batch is built; a root found there is completed there. The forms of one message then
  // find each other whichever reader read them.
  explicit GettextPluralForms(py::Ref shared) : shared_(std::move(shared)) {}

  // Gives `batch[index]` (a simple record's unit, `source` its source as read) its plural
  // form when `unit_id` or `group_id` make it one, and completes the root form read before it.
  void assign(std::string_view unit_id, const std::optional<std::string>& group_id,
              std::string_view source, std::vector<unit::UnitRecord>& batch, std::size_t index);
  // Every form made from here on carries `rule`, the Plural-Forms of the catalogue the file
  // was made from (po/plural_rule.hpp), beside its index; none: the file names no catalogue's.
  void carry_rule(std::optional<std::string> rule) { rule_ = std::move(rule); }

  // Whether assign() may make the unit of `unit_id` and `group_id` a form (one ending in a
  // bracketed number, or in a plural group).
  static bool names_form(std::string_view unit_id, const std::optional<std::string>& group_id);

  // The same for a unit read from its markup that is form `form_index` of the message
  // `base` (`source`: all character data of its source): PO keys the unit already carries
  // win over those of the table.
  void assign_markup_form(const std::string& base, const std::string& form_index,
                          const std::string& source, std::vector<unit::UnitRecord>& batch,
                          std::size_t index);

  // A TMX unit with PO plural data: form `form_index` of the entry `root_key`, with its own
  // msgid and plural msgid ("" when absent). A later form completes a root without a plural
  // msgid only with a plural msgid of its own.
  void link_entry(const std::string& root_key, const std::string& form_index,
                  const std::string& msgid, const std::string& msgid_plural,
                  std::vector<unit::UnitRecord>& batch, std::size_t index);

  // Called once the batch's units are built (`built[i]` the Data object of batch[i]): a root
  // still waiting for its plural msgid keeps its Plural and extensions objects.
  void batch_built(const std::vector<py::Ref>& built);

 private:
  struct Root {
    std::string msgid;
    bool variant_empty = true;
    std::optional<std::size_t> pending;  // place in the batch, until the batch is built
    py::Ref plural;                      // Plural object, once built
    py::Ref extensions;                  // extensions dict, once built
  };

  void complete(Root& root, const std::string& plural_msgid, std::vector<unit::UnitRecord>& batch);
  // The form's Plural and the message's PO keys, those the unit has kept.
  void give_form(unit::UnitRecord& unit, const std::string& msgid, const std::string& variant,
                 const std::string& form_index, const std::string& base) const;
  // The shared table's entry for `base` (a new reference), or null.
  py::Ref shared_root(const std::string& base) const;
  // `batch[index]` becomes the root of `base`.
  void make_root(const std::string& base, const std::string& msgid, const std::string& variant,
                 std::size_t index);

  std::optional<std::string> rule_;
  py::Ref shared_;                               // the shared table, or null
  std::unordered_map<std::string, Root> roots_;  // with a shared table: this batch's roots
  std::vector<std::string> pending_;             // roots made in the current batch
};

}  // namespace pavix::nativeformat
