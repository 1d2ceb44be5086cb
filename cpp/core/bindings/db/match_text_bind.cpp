// The translation memory's match key for pavix.db.search.matching, and the canonicalisation of one
// placeholder-reindex batch in one call (the texts are read first, then keyed without the
// interpreter lock).
#include <nanobind/nanobind.h>

#include <string_view>
#include <vector>

#include "bindings/placeholders/placeholder_records.hpp"
#include "db/match_text.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"

namespace nb = nanobind;

namespace {

nb::object canonical_match_text(nb::handle value) {
  const std::string_view text = pavix::py::utf8_view(value, "value: str");
  pavix::placeholder::CanonicalText key = pavix::py::run_released_when_long(
      text.size(), [&] { return pavix::db::canonical_match_text(text); });
  return pavix::py::checked(pavix::placeholder::bindings::kCanonicalPlaceholderText.get())(
      pavix::py::to_str(key.text), pavix::py::to_str(key.signature));
}

// rows: (id, source_locale, source_text) triples of texts. Returns four lists of equal length
// in row order: ids, locales, match texts, signatures.
nb::tuple canonicalize_reindex_batch(nb::handle rows) {
  nb::tuple snapshot = pavix::py::sequence_snapshot(rows, "rows: sequence");
  const std::size_t count = nb::len(snapshot);
  std::vector<std::string_view> sources;
  sources.reserve(count);
  nb::list ids, locales;
  for (nb::handle row : snapshot) {
    pavix::py::expect_tuple_of_size(row, 3, "row: tuple[str, str, str]");
    nb::handle id = row[0], locale = row[1];
    pavix::py::expect_str(id, "id: str");
    pavix::py::expect_str(locale, "source_locale: str");
    sources.push_back(pavix::py::utf8_view(row[2], "source_text: str"));
    ids.append(id);
    locales.append(locale);
  }
  // The views point into the strings held by the snapshot, which outlives the engine call.
  std::vector<pavix::placeholder::CanonicalText> keys = pavix::py::run_released([&] {
    std::vector<pavix::placeholder::CanonicalText> out;
    out.reserve(sources.size());
    for (std::string_view source : sources) out.push_back(pavix::db::canonical_match_text(source));
    return out;
  });
  nb::list texts, signatures;
  for (const auto& key : keys) {
    texts.append(pavix::py::to_str(key.text));
    signatures.append(pavix::py::to_str(key.signature));
  }
  return nb::make_tuple(ids, locales, texts, signatures);
}

}  // namespace

PAVIX_BINDINGS(db_match_text) {
  nb::module_ db = pavix::bind::submodule(m, "db", "Translation memory");
  db.def("canonical_match_text", &canonical_match_text, nb::arg("value"));
  db.def("canonicalize_reindex_batch", &canonicalize_reindex_batch, nb::arg("rows"));
  db.attr("PLACEHOLDER_INDEX_VERSION") = pavix::db::kPlaceholderIndexVersion;
}
