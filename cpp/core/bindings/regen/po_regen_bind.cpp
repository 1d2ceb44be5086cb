// pavixcore.regen.PoRegeneration: the whole PO rewrite in native code. Entries are read,
// keyed, updated and written without the interpreter lock, which is taken once per batch to
// ask the run's unit replacements for its texts.
#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/regen/po_identity_aliases.hpp"
#include "bindings/regen/unit_replacements.hpp"
#include "messages/plural_selection.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "regen/limits.hpp"
#include "regen/po_rewrite.hpp"

namespace nb = nanobind;

namespace {

// Its writing runs without the interpreter lock, so another thread may call it meanwhile:
// the call borrows the regeneration ("Already borrowed") rather than share its reader.
class PoRegeneration : public pavix::regen::PoRegeneration {
 public:
  using pavix::regen::PoRegeneration::PoRegeneration;
  pavix::py::BorrowFlag borrow;
};

}  // namespace

PAVIX_BINDINGS(regen_po_rewrite) {
  nb::module_ sub = m.attr("regen");
  nb::class_<PoRegeneration>(sub, "PoRegeneration")
      .def(
          "__init__",
          [](PoRegeneration* self, nb::handle original, std::size_t max_entry_characters,
             nb::handle locale) {
            const std::string path = pavix::py::utf8_copy(original);
            // The locale the catalogue is written for and its Plural-Forms: a template takes
            // them.
            std::optional<pavix::regen::PoTargetLocale> target;
            if (PyUnicode_Check(locale.ptr()) && PyUnicode_GetLength(locale.ptr()) > 0) {
              const std::string_view text = pavix::py::utf8_view(locale);
              target = pavix::regen::PoTargetLocale{std::string(text),
                                                    pavix::messages::gettext_plural_forms(text)};
            }
            pavix::py::run_released(
                [&] { new (self) PoRegeneration(path, max_entry_characters, std::move(target)); });
          },
          nb::arg("original"), nb::arg("max_entry_characters"), nb::arg("locale").none())
      .def(
          "write_units",
          [](PoRegeneration& self, nb::handle output, pavix::regen::UnitReplacements& units,
             nb::handle locale, nb::handle cancellation, nb::str output_name) {
            const pavix::py::BorrowFlag::Exclusive busy(self.borrow);
            const pavix::py::BorrowFlag::Exclusive walking(units.borrow());
            const pavix::io::binding::WriterTarget into(output);
            const std::function<void()> poll =
                pavix::exporters::binding::cancellation_check(nb::borrow(cancellation));
            // In an in-memory document the unit is chosen by the entry's PO identity too (a
            // catalogue back from XLIFF or TMX has the converter's ids).
            std::optional<pavix::regen::PoIdentityAliases> aliases;
            if (PyObject* in_memory = units.in_memory_units()) aliases.emplace(in_memory);
            const pavix::regen::PoBatchTargets targets =
                [&](const std::vector<pavix::regen::PoUnitLookup>& asked,
                    std::vector<pavix::regen::PoUnitTranslation>& texts) {
                  nb::gil_scoped_acquire acquired;
                  poll();
                  for (std::size_t at = 0; at < asked.size(); ++at) {
                    const pavix::regen::PoUnitLookup& lookup = asked[at];
                    if (!aliases) {
                      texts[at].text =
                          units.replacement_text(lookup.id, locale.ptr(), &texts[at].unfinished);
                      continue;
                    }
                    nb::str id(lookup.id.data(), lookup.id.size());
                    pavix::py::Ref chosen =
                        aliases->choose(id.ptr(), *lookup.msgctxt, *lookup.msgid, lookup.form);
                    if (!chosen) {
                      units.count_missed();
                      continue;
                    }
                    texts[at].text = units.replacement_text(pavix::py::utf8_view(chosen.get()),
                                                            locale.ptr(), &texts[at].unfinished);
                  }
                };
            const std::string named = pavix::py::utf8_copy(output_name);
            pavix::py::run_released([&] { self.write(into.descriptor(), targets, named); });
          },
          nb::arg("output"), nb::arg("units"), nb::arg("locale").none(),
          nb::arg("cancellation").none(), nb::arg("output_name"),
          "Writes the regenerated catalogue; a refusal names the output as `output_name`.");
  sub.attr("MAX_PO_BLOCK_CHARACTERS") = pavix::regen::kMaxPoBlockCharacters;
}
