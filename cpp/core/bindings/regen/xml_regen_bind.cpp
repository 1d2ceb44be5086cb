// pavixcore.xml_regen: XLIFF and TMX regeneration. Python opens the atomic output and the
// run's unit replacements; the original is streamed, and every record keyed, looked up and
// rewritten here, with the interpreter lock held only while a unit is looked up.
#include <nanobind/nanobind.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>

#include <optional>
#include <string>
#include <utility>

#include "bindings/exporters/unit_pairs.hpp"
#include "bindings/io/output_file.hpp"
#include "bindings/regen/unit_replacements.hpp"
#include "bindings/regen/xliff_identity_aliases.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/data_model_classes.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/pyref.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/selected_target.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/unencodable_unit.hpp"
#include "regen/xml_record_rewriter.hpp"
#include "regen/xml_tmx_records.hpp"
#include "regen/xml_xliff_records.hpp"

namespace nb = nanobind;
namespace xml = pavix::regen::xml;
using pavix::py::Ref;
using pavix::regen::UnitReplacements;
using pavix::regen::XliffIdentityAliases;

namespace {

std::optional<std::string> optional_text(nb::handle value) {
  if (value.is_none()) return std::nullopt;
  return std::string(pavix::py::utf8_view(value, "str or None"));
}

nb::object text_or_none(const std::optional<std::string>& text) {
  if (!text.has_value()) return nb::none();
  return nb::str(text->data(), text->size());
}

xml::RecordLimits limits_of(nb::handle limits) {
  xml::RecordLimits made;
  made.elements = nb::cast<std::size_t>(limits[0]);
  made.characters = nb::cast<std::size_t>(limits[1]);
  made.epilog_bytes = nb::cast<std::size_t>(limits[2]);
  return made;
}

bool is_instance(nb::handle value, pavix::py::ModelClass cls) {
  Ref type = pavix::py::model_class(cls).get();
  if (!type) pavix::py::throw_pending();
  const int found = PyObject_IsInstance(value.ptr(), type.get());
  if (found < 0) pavix::py::throw_pending();
  return found == 1;
}

// mapping.get(key), None when absent.
nb::object mapping_get(nb::handle mapping, nb::handle key) {
  return mapping.attr("get")(key);
}

// The kind of a code from its type's value: the part after the last ".".
xml::InlineCode::Kind code_kind(nb::handle type) {
  nb::object value = nb::hasattr(type, "value") ? type.attr("value") : nb::borrow(type);
  const std::string text = nb::cast<std::string>(nb::str(value));
  const std::string kind = text.substr(text.rfind('.') + 1);
  if (kind == "open") return xml::InlineCode::Kind::open;
  if (kind == "close") return xml::InlineCode::Kind::close;
  return xml::InlineCode::Kind::other;
}

xml::InlineCode inline_code(nb::handle tie) {
  // Attributes the reader adds to a code for its own bookkeeping, never markup of the file.
  constexpr std::string_view kInternalAttribute = "pavix.";
  xml::InlineCode code;
  code.kind = code_kind(tie.attr("type"));
  code.id = nb::cast<std::string>(nb::str(tie.attr("id")));
  nb::object pair_id = tie.attr("pair_id");
  if (!pair_id.is_none()) code.pair_id = nb::cast<std::string>(nb::str(pair_id));
  nb::object name = tie.attr("original_name");
  if (!name.is_none()) code.original_name = pavix::py::utf8_view(name);
  if (!code.original_name.empty()) {
    nb::object attributes = tie.attr("attributes");
    for (nb::handle item : attributes.attr("items")()) {
      const std::string_view key = pavix::py::utf8_view(item[0]);
      if (key.substr(0, kInternalAttribute.size()) == kInternalAttribute) continue;
      code.attributes.emplace_back(std::string(key), pavix::py::utf8_view(item[1]));
    }
  }
  code.original_text = optional_text(tie.attr("original_text"));
  return code;
}

// The inline parts of the translation chosen for a locale: those of its `targets` entry, or,
// when the legacy target was chosen (`entry` None), those of the unit's tags. Never the
// other place's: it may hold an older text, whose parts would stand in for the new one.
std::vector<xml::InlinePart> target_parts(nb::handle unit, nb::handle entry) {
  nb::object parts = nb::none();
  nb::object tag_map = nb::none();
  nb::object tags = entry.is_none() ? unit.attr("tags") : entry.attr("tags");
  if (!tags.is_none()) {
    parts = tags.attr(entry.is_none() ? "target_parts" : "parts");
    tag_map = tags.attr(entry.is_none() ? "target_tag_map" : "tag_map");
  }
  std::vector<xml::InlinePart> made;
  const int has_parts = parts.is_none() ? 0 : PyObject_IsTrue(parts.ptr());
  if (has_parts < 0) pavix::py::throw_pending();
  if (!has_parts) return made;
  for (nb::handle part : parts) {
    xml::InlinePart inline_part;
    if (is_instance(part, pavix::py::ModelClass::text_part)) {
      inline_part.text = pavix::py::utf8_view(part.attr("value"));
    } else if (is_instance(part, pavix::py::ModelClass::code_part)) {
      inline_part.is_code = true;
      nb::object tie = tag_map.is_none() ? nb::none() : mapping_get(tag_map, part.attr("ref"));
      if (!tie.is_none()) inline_part.code = inline_code(tie);
    } else {
      pavix::throw_error(pavix::ErrorCode::segment_part_expected, Py_TYPE(part.ptr())->tp_name);
    }
    made.push_back(std::move(inline_part));
  }
  return made;
}

// Streams the original without the interpreter lock; the handler's lookups and the poll
// (the cancellation test with its turns for Ctrl-C) take it back for the moment they need it.
void rewrite(const std::string& original, int output, std::string_view record_name,
             xml::RecordHandler& handler, nb::handle limits, nb::object cancellation) {
  const xml::RecordLimits record_limits = limits_of(limits);
  const pavix::exporters::CancellationCheck check =
      pavix::exporters::binding::cancellation_check(std::move(cancellation));
  const xml::Poll poll = [&check] {
    nb::gil_scoped_acquire held;
    check();
  };
  pavix::io::FileByteSource input(original);
  xml::XmlOutput sink(output);
  pavix::py::run_released(
      [&] { xml::rewrite_xml_records(input, sink, record_name, handler, record_limits, poll); });
}

// The translation of an XLIFF unit: its text for the locale, counted by `units`, with the
// inline parts of the place the text was taken from. A copy of a unit that the document
// folded into another (one per target language) is looked up under that one's id.
xml::XliffLookup xliff_lookup(UnitReplacements& units, XliffIdentityAliases& aliases) {
  return
      [&units, &aliases](const std::string& key, const std::optional<std::string>& locale,
                         const xml::XliffUnitPlace& place) -> std::optional<xml::XliffTranslation> {
        nb::gil_scoped_acquire held;
        nb::str key_text(key.data(), key.size());
        const Ref id = aliases.choose(key_text.ptr(), place);
        nb::object locale_value = text_or_none(locale);
        const pavix::py::SelectedTarget chosen = units.selected(id.get(), locale_value.ptr());
        if (chosen.text.get() == Py_None) {
          units.note_not_taken(id.get());
          return std::nullopt;
        }
        Ref unit = units.unit(id.get());
        xml::XliffTranslation translation;
        translation.text = pavix::py::utf8_view(chosen.text.get());
        pavix::py::naming_unencodable_unit(id.get(), [&] {
          translation.parts =
              target_parts(nb::handle(unit.get()),
                           chosen.entry ? nb::handle(chosen.entry.get()) : nb::handle(Py_None));
        });
        return translation;
      };
}

// The targets by locale and the legacy target of a TMX unit, each with its inline parts; the
// variants choose among them.
xml::TmxLookup tmx_lookup(UnitReplacements& units) {
  return [&units](const std::string& key) -> std::optional<xml::TmxUnit> {
    nb::gil_scoped_acquire held;
    nb::str id(key.data(), key.size());
    Ref unit = units.unit(id.ptr());
    if (unit.get() == Py_None) return std::nullopt;
    nb::handle found(unit.get());
    xml::TmxUnit made;
    // A text UTF-8 cannot encode (a lone surrogate) is refused by the unit's id.
    pavix::py::naming_unencodable_unit(id.ptr(), [&] {
      // Each locale's text as the writers' one rule picks it: an edit of the legacy target
      // replaces the entry it differs from.
      for (nb::handle item : found.attr("targets").attr("items")()) {
        const pavix::py::SelectedTarget chosen =
            pavix::py::selected_target(found.ptr(), item[0].ptr(), units.document_locale(), key);
        xml::TmxText text{optional_text(nb::handle(chosen.text.get())), {}};
        if (text.text)
          text.parts = target_parts(
              found, chosen.entry ? nb::handle(chosen.entry.get()) : nb::handle(Py_None));
        made.targets.emplace_back(std::string(pavix::py::utf8_view(item[0])), std::move(text));
      }
      made.target.text = optional_text(found.attr("target"));
      if (made.target.text) made.target.parts = target_parts(found, nb::handle(Py_None));
    });
    return made;
  };
}

}  // namespace

PAVIX_BINDINGS(xml_regen) {
  nb::module_ sub =
      pavix::bind::submodule(m, "xml_regen", "Regeneration of XLIFF and TMX originals");
  sub.def(
      "rewrite_xliff",
      [](const std::string& original, nb::handle output, UnitReplacements& units,
         nb::handle target_locale, nb::handle document_target_locale, nb::tuple limits,
         nb::object cancellation) {
        const pavix::py::BorrowFlag::Exclusive walking(units.borrow());
        const pavix::io::binding::WriterTarget into(output);
        XliffIdentityAliases aliases(units.in_memory_units());
        xml::XliffRecords handler(optional_text(target_locale),
                                  optional_text(document_target_locale),
                                  xliff_lookup(units, aliases), original);
        rewrite(original, into.descriptor(), "trans-unit", handler, limits,
                std::move(cancellation));
      },
      nb::arg("original"), nb::arg("output"), nb::arg("units"), nb::arg("target_locale").none(),
      nb::arg("document_target_locale").none(), nb::arg("limits"), nb::arg("cancellation").none());
  sub.def(
      "rewrite_tmx",
      [](const std::string& original, nb::handle output, UnitReplacements& units,
         nb::handle source_locale, nb::handle target_locale, nb::handle document_target_locale,
         nb::tuple limits, nb::object cancellation) {
        const pavix::py::BorrowFlag::Exclusive walking(units.borrow());
        const pavix::io::binding::WriterTarget into(output);
        xml::TmxRecords handler(optional_text(source_locale), optional_text(target_locale),
                                optional_text(document_target_locale), tmx_lookup(units), original);
        rewrite(original, into.descriptor(), "tu", handler, limits, std::move(cancellation));
        return std::make_pair(handler.applied(), handler.missed());
      },
      nb::arg("original"), nb::arg("output"), nb::arg("units"), nb::arg("source_locale").none(),
      nb::arg("target_locale").none(), nb::arg("document_target_locale").none(), nb::arg("limits"),
      nb::arg("cancellation").none());
}
