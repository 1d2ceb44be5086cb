// pavixcore.matching: the match text of sources and queries, the similarity ratio, the match
// indexes of a document and a unit's translation carried over to a query. The Python module
// pavix._matching forwards to these names.
#include <nanobind/nanobind.h>

#include <optional>
#include <string_view>
#include <vector>

#include "bindings/matching/match_index_object.hpp"
#include "bindings/matching/unit_fields.hpp"
#include "bindings/placeholders/placeholder_records.hpp"
#include "matching/carried_translation.hpp"
#include "matching/match_text.hpp"
#include "matching/projected_token.hpp"
#include "matching/sequence_ratio.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/catalogue.hpp"
#include "record_binding/record_extraction.hpp"

namespace nb = nanobind;
namespace py = pavix::py;
namespace matching = pavix::matching;
using pavix::matching::binding::MatchIndexObject;

namespace {

nb::str normalize_text(nb::handle value) {
  py::TextReader texts;
  return py::to_str_keeping_surrogates(matching::normalize_text(texts.text(value, "value: str")));
}

nb::str normalize_canonical_text(nb::handle value) {
  py::TextReader texts;
  return py::to_str_keeping_surrogates(
      matching::normalize_canonical_text(texts.text(value, "value: str")));
}

nb::object canonical_match_text(nb::handle value) {
  // As the placeholder functions read a text: a lone surrogate is an encoding error.
  const std::string_view text = py::utf8_view(value, "value: str");
  const matching::MatchText match =
      py::run_released_when_long(text.size(), [&] { return matching::canonical_match_text(text); });
  return py::checked(pavix::placeholder::bindings::kCanonicalPlaceholderText.get())(
      py::to_str(match.text), py::to_str(match.signature));
}

nb::set tokens(nb::handle value) {
  py::TextReader texts;
  nb::set out;
  for (std::string_view token : matching::split_tokens(texts.text(value, "value: str")))
    out.add(py::to_str_keeping_surrogates(token));
  return out;
}

double ratio(nb::handle a, nb::handle b) {
  py::TextReader texts;
  const std::string_view first = texts.text(a, "a: str");
  const std::string_view second = texts.text(b, "b: str");
  return py::run_released_when_long(first.size() + second.size(),
                                    [&] { return matching::text_ratio(first, second); });
}

// (translation, changed, applicable, own source) of the unit's legacy single target for
// `query` (carried_translation.hpp), which is read with the names `syntaxes` (None: none)
// beside the defaults; the translation None when the unit has none or it cannot be carried
// over. The unit's codes are read only when they may resolve its tokens for a query written
// with its own placeholders.
nb::tuple carried_translation(nb::handle unit, nb::handle query, nb::handle syntaxes) {
  const std::string_view written = py::utf8_view(query, "query: str");
  std::vector<pavix::placeholder::PlaceholderSyntax> query_syntaxes;
  if (!syntaxes.is_none()) {
    for (nb::handle name : py::sequence_snapshot(syntaxes, "syntaxes: list[str]"))
      query_syntaxes.push_back(
          pavix::placeholder::normalize_syntax_name(py::utf8_view(name, "syntax: str")));
  }
  nb::object source = pavix::matching::binding::unit_source(unit.ptr());
  nb::object target = pavix::matching::binding::unit_target(unit.ptr());
  const std::string_view source_text = py::utf8_view(source, "source: str");
  std::optional<std::string_view> target_text;
  if (!target.is_none()) target_text = py::utf8_view(target, "target: str | None");
  const std::optional<std::string> flags = pavix::matching::binding::unit_entry_flags(unit.ptr());
  // A catalogue's message asked with its own source is judged with its placeholders written
  // out, whichever form the query has.
  std::optional<pavix::unit::TagsRecord> codes;
  if (!matching::holds_projected_token(written) || (flags && source_text == written)) {
    nb::object tags = pavix::matching::binding::unit_tags(unit.ptr());
    if (!tags.is_none()) codes = pavix::nativeformat::extract_tags_object(tags.ptr());
  }
  const std::size_t length =
      source_text.size() + (target_text ? target_text->size() : 0) + written.size();
  matching::CarriedTranslation carried = py::run_released_when_long(length, [&] {
    return matching::carried_translation(source_text, target_text, codes ? &*codes : nullptr,
                                         written, query_syntaxes,
                                         flags ? matching::EntryFlags(*flags) : std::nullopt);
  });
  nb::object text = carried.text ? nb::object(py::to_str(*carried.text)) : nb::none();
  return nb::make_tuple(text, carried.changed, carried.applicable, carried.own_source);
}

}  // namespace

PAVIX_BINDINGS(matching) {
  nb::module_ sub =
      pavix::bind::submodule(m, "matching", "Match text, similarity ratio, match indexes");
  sub.def("normalize_text", &normalize_text, nb::arg("value").none());
  sub.def("normalize_canonical_text", &normalize_canonical_text, nb::arg("value").none());
  sub.def("canonical_match_text", &canonical_match_text, nb::arg("value").none());
  sub.def("tokens", &tokens, nb::arg("value").none());
  sub.def("ratio", &ratio, nb::arg("a").none(), nb::arg("b").none());
  sub.def("carried_translation", &carried_translation, nb::arg("unit").none(),
          nb::arg("query").none(), nb::arg("syntaxes").none() = nb::none());

  nb::class_<MatchIndexObject>(sub, "MatchIndex")
      .def(nb::init<nb::handle>(), nb::arg("data").none())
      .def_prop_ro("ids", &MatchIndexObject::ids)
      .def_prop_ro("snapshot", &MatchIndexObject::snapshot)
      .def("__len__", &MatchIndexObject::size)
      .def_prop_ro("holds_projected_tokens", &MatchIndexObject::holds_projected_tokens)
      .def("projected_syntaxes", &MatchIndexObject::projected_syntaxes, nb::arg("data").none())
      .def_static("is_current", &MatchIndexObject::is_current, nb::arg("data").none(),
                  nb::arg("ids").none(), nb::arg("snapshot").none())
      .def("exact_ids", &MatchIndexObject::exact_ids, nb::arg("text").none())
      .def("token_ids", &MatchIndexObject::token_ids, nb::arg("token").none())
      .def("distinct_texts", &MatchIndexObject::distinct_texts)
      .def("distinct_tokens", &MatchIndexObject::distinct_tokens)
      .def("match_text", &MatchIndexObject::match_text, nb::arg("unit_id").none())
      .def("current_match_text", &MatchIndexObject::current_match_text, nb::arg("unit_id").none(),
           nb::arg("source").none())
      .def("candidate_ids", &MatchIndexObject::candidate_ids, nb::arg("normalized_source").none(),
           nb::arg("exclude").none(), nb::arg("max_candidates"), nb::arg("exclude_source").none())
      .def("rank", &MatchIndexObject::rank, nb::arg("query").none(), nb::arg("data").none(),
           nb::arg("max_candidates"), nb::arg("threshold"), nb::arg("keep_with_target"),
           nb::arg("keep_without_target"));
}
