// The matcher's page work for pavix.db.search.matching: one call classifies, reforms and ranks a
// page of candidate rows, each result beside whether its source is the query letter for
// letter (which ranks it before the results of its standing that only share its match key); one
// call groups the fetched tag rows of a page into signatures; one call names the rows in token
// form, whose stored codes resolve them for the reform.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bindings/db/stored_json.hpp"
#include "db/match_classification.hpp"
#include "db/row_codec.hpp"
#include "matching/projected_token.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/module_attribute.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
namespace py = pavix::py;
namespace db = pavix::db;

namespace {

// Converts Python rows into native records, lets the matching engine work on them, and builds
// Python objects from what it returns. Most input is checked while it is read, so a wrong type
// raises with the expected shape named before the engine runs. To save copying, a page's row texts
// are passed as views into strings the Python rows own, so the rows must stay alive until the
// results are built. Signatures and stored codes are native copies that the candidates only point
// to, which makes the order of filling and the lifetime of those containers matter. The three
// class references below are the file's only shared state.
const py::ModuleAttribute kMatchRow{"pavix.db.models", "MatchRow"};
const py::ModuleAttribute kCandidateRow{"pavix.db.operations", "_MatchCandidateRow"};
const py::ModuleAttribute kMatchResult{"pavix._types.match", "MatchResult"};

// Looks the class up on each call. A failed lookup and a failed check both raise, so neither is
// mistaken for "not an instance".
bool is_instance_of(nb::handle value, const py::ModuleAttribute& attribute) {
  py::Ref cls = attribute.get();
  if (!cls) pavix::py::throw_pending();
  const int found = PyObject_IsInstance(value.ptr(), cls.get());
  if (found < 0) pavix::py::throw_pending();
  return found == 1;
}

// The reference that getattr returns is dropped on return, so the view stays valid only as long as
// the row itself keeps the string. An attribute that made a new string on each access could not be
// read this way.
std::string_view text_field(nb::handle row, const char* name) {
  return py::utf8_view(nb::getattr(row, name), name);
}

// A signature tuple of (tag type, pair id or None) pairs; an empty pair id reads as None.
db::TagSignature read_signature(nb::handle value, const char* expected) {
  if (!PyTuple_Check(value.ptr())) py::throw_expected(expected, value.ptr());
  db::TagSignature out;
  for (nb::handle pair : nb::borrow<nb::tuple>(value)) {
    py::expect_tuple_of_size(pair, 2, "tag signature pair: tuple[str, str | None]");
    std::optional<std::string> pair_id;
    if (!pair[1].is_none()) {
      std::string id = py::utf8_copy(pair[1], "pair id: str | None");
      // Leaving the id unset makes ("b", "") and ("b", None) the same pair, so the two spellings
      // cannot make signatures differ.
      if (!id.empty()) pair_id = std::move(id);
    }
    out.emplace_back(py::utf8_copy(pair[0], "tag type: str"), std::move(pair_id));
  }
  return out;
}

// The reverse of read_signature: an unset pair id becomes None. For example, the pairs b with id
// "1" and br without one give (("b", "1"), ("br", None)).
nb::tuple signature_tuple(const db::TagSignature& signature) {
  nb::list pairs;
  for (const db::TagPair& pair : signature) {
    nb::object pair_id = pair.second ? nb::object(py::to_str(*pair.second)) : nb::none();
    pairs.append(nb::make_tuple(py::to_str(pair.first), pair_id));
  }
  return nb::tuple(pairs);
}

// Takes only True or False, so a 1 or an empty list passed as an option raises. Column flags go
// through truth() instead, which accepts any object by Python's truth rules.
bool expect_bool(nb::handle value, const char* expected) {
  if (!PyBool_Check(value.ptr())) py::throw_expected(expected, value.ptr());
  return value.ptr() == Py_True;
}

bool truth(nb::handle value) {
  const int truth = PyObject_IsTrue(value.ptr());
  if (truth < 0) pavix::py::throw_pending();
  return truth != 0;
}

// The stored codes of candidates, by unit id: the rows of FETCH_TAGS_FOR_UNITS_QUERY and
// FETCH_PARTS_FOR_UNITS_QUERY as plain tuples (JSON decoded), read by the row codec's rules.
std::unordered_map<std::string, pavix::unit::TagsRecord> candidate_codes(nb::handle fetched) {
  py::expect_tuple_of_size(fetched, 2, "candidate_codes: tuple[list, list]");
  // Indexing by unit id creates the entry at its first row, so a unit that has only tag rows or
  // only part rows still gets one.
  std::unordered_map<std::string, db::StoredRows> stored;
  for (nb::handle row : py::sequence_snapshot(fetched[0], "tag rows: list[tuple]")) {
    py::expect_tuple_of_size(row, 12, "tag row: tuple of 12 tag columns");
    // Columns are read by position, so the query's column order is part of this contract. Column 1
    // is not read.
    db::StoredTag& tag = stored[py::utf8_copy(row[0], "unit_id: str")].tags.emplace_back();
    tag.tag_id = py::utf8_copy(row[2], "tag_id: str");
    tag.tag_type = py::utf8_copy(row[3], "tag_type: str");
    tag.position = nb::cast<std::int64_t>(row[4]);
    tag.tag_order = nb::cast<std::int64_t>(row[5]);
    tag.attribute_data = py::utf8_copy(row[6], "attribute_data: str");
    tag.pair_id = py::utf8_copy(row[7], "pair_id: str");
    tag.original_name = py::utf8_copy(row[8], "original_name: str");
    tag.original_text = py::utf8_copy(row[9], "original_text: str");
    tag.attributes = db::binding::json_value(row[10].ptr());
    tag.is_source = truth(row[11]);
  }
  for (nb::handle row : py::sequence_snapshot(fetched[1], "part rows: list[tuple]")) {
    py::expect_tuple_of_size(row, 6, "part row: tuple of 6 part columns");
    // Columns 1 and 3 are not read; the parts keep the order in which their rows arrive, so the
    // rows must come already ordered.
    stored[py::utf8_copy(row[0], "unit_id: str")].parts.push_back(
        {truth(row[2]), py::utf8_copy(row[4], "part_type: str"),
         py::utf8_copy(row[5], "value: str")});
  }
  std::unordered_map<std::string, pavix::unit::TagsRecord> codes;
  for (const auto& [id, rows] : stored) {
    // Only tags and parts were filled in, so the unit's other fields hold defaults and nothing but
    // its tags record is taken from it.
    pavix::unit::UnitRecord unit = db::deserialize_unit(rows);
    codes.emplace(id, unit.tags ? std::move(*unit.tags) : pavix::unit::TagsRecord{});
  }
  return codes;
}

nb::list rows_to_match_results(nb::handle rows, nb::handle source, nb::handle previous_source,
                               nb::handle next_source, nb::handle require_context,
                               nb::handle require_tags, nb::handle source_tag_signature,
                               nb::handle candidate_tag_signatures, nb::handle written_source,
                               nb::handle stored_codes, nb::handle query_syntaxes) {
  db::MatchQuery query;
  query.source = py::utf8_view(source, "source: str");
  if (!written_source.is_none())
    query.written_source = py::utf8_view(written_source, "written_source: str | None");
  query.previous_source = py::utf8_view(previous_source, "previous_source: str");
  query.next_source = py::utf8_view(next_source, "next_source: str");
  query.require_context = expect_bool(require_context, "require_context: bool");
  query.require_tags = expect_bool(require_tags, "require_tags: bool");
  // The query keeps a pointer to this local, which therefore has to outlive the classification
  // below.
  const db::TagSignature query_tags =
      read_signature(source_tag_signature, "source_tag_signature: tuple");
  query.tags = &query_tags;
  if (!query_syntaxes.is_none()) {
    for (nb::handle name : py::sequence_snapshot(query_syntaxes, "query_syntaxes: list[str]"))
      query.query_syntaxes.push_back(
          pavix::placeholder::normalize_syntax_name(py::utf8_view(name, "syntax: str")));
  }
  if (!PyMapping_Check(candidate_tag_signatures.ptr()))
    py::throw_expected("candidate_tag_signatures: Mapping[str, tuple]",
                       candidate_tag_signatures.ptr());
  // Candidates point at the records inside this map, so it must stay alive and unchanged until
  // classification has finished.
  const std::unordered_map<std::string, pavix::unit::TagsRecord> codes =
      stored_codes.is_none() ? std::unordered_map<std::string, pavix::unit::TagsRecord>{}
                             : candidate_codes(stored_codes);

  // The rows hold the texts the views point into for the whole call.
  nb::tuple page = py::sequence_snapshot(rows, "rows: Iterable[MatchRow]");
  std::vector<db::TagSignature> signatures;
  signatures.reserve(query.require_tags ? nb::len(page) : 0);
  std::vector<db::CandidateRow> candidates;
  candidates.reserve(nb::len(page));
  for (nb::handle row : page) {
    // Checked before any attribute is read, so a foreign object is refused by type rather than by
    // a missing attribute.
    if (!is_instance_of(row, kMatchRow) && !is_instance_of(row, kCandidateRow))
      py::throw_expected("row: MatchRow", row.ptr());
    db::CandidateRow candidate;
    candidate.unit_key = text_field(row, "unit_key");
    candidate.source_text = text_field(row, "source_text");
    candidate.target_text = text_field(row, "target_text");
    candidate.previous_source = text_field(row, "previous_source");
    candidate.next_source = text_field(row, "next_source");
    candidate.source_match_text = text_field(row, "source_match_text");
    candidate.placeholder_signature = text_field(row, "placeholder_signature");
    candidate.score = nb::cast<double>(nb::getattr(row, "score"));
    // Rows the memory's statements give carry them; a MatchRow made elsewhere has none.
    nb::object flags = nb::getattr(row, "po_flags", nb::none());
    // The view outlives the local flags object and relies on the row still holding the string.
    // None leaves the field at its default, while an empty string is passed on.
    if (!flags.is_none()) candidate.flags = py::utf8_view(flags, "po_flags");
    // Without stored codes the id is not looked up here. A row whose id has no codes keeps the
    // default pointer.
    if (!codes.empty()) {
      auto found = codes.find(std::string(text_field(row, "id")));
      if (found != codes.end()) candidate.codes = &found->second;
    }
    // Exactly one signature is added per row when tags are required, an empty one if none is
    // found, so that signature i belongs to candidate i.
    if (query.require_tags) {
      nb::object id = nb::getattr(row, "id");
      PyObject* found = PyDict_Check(candidate_tag_signatures.ptr())
                            ? PyDict_GetItemWithError(candidate_tag_signatures.ptr(), id.ptr())
                            : nullptr;
      // The lookup returns null both for a missing key and for an error such as an unhashable id;
      // only the pending exception tells them apart.
      if (!found && PyErr_Occurred()) pavix::py::throw_pending();
      if (found)
        signatures.push_back(read_signature(found, "tag signature: tuple"));
      else
        signatures.emplace_back();
    }
    candidates.push_back(candidate);
  }
  // Pointers are taken only once the vector has stopped growing, since a reallocation would leave
  // earlier ones dangling. If tags are not required the vector is empty and no candidate gets a
  // pointer.
  for (std::size_t i = 0; i < signatures.size(); ++i) candidates[i].tags = &signatures[i];

  // A rough measure of the work: the query's bytes plus, per row, its source bytes and a flat 64,
  // so many short rows still add up. A 20-byte query with sources of 30 and 50 bytes gives 20 + 94
  // + 114 = 228. Target texts are not counted.
  std::size_t length = query.source.size();
  for (const db::CandidateRow& row : candidates) length += row.source_text.size() + 64;
  // The lambda may run without the interpreter lock, so it must touch only native records and
  // views, never a Python object.
  std::vector<db::ClassifiedMatch> matches = py::run_released_when_long(
      length, [&] { return db::classify_candidates(query, candidates); });

  nb::object result_class = py::current_value(kMatchResult);
  nb::list out;
  for (const db::ClassifiedMatch& match : matches) {
    // Results come in the engine's order, not the page's, so each one names its candidate by
    // index.
    const db::CandidateRow& row = candidates[match.row];
    nb::object translation =
        match.translation ? nb::object(py::to_str(*match.translation)) : nb::none();
    // MatchResult is called by position, so these values must follow its parameter order. The
    // own-source flag travels beside the result, not inside it.
    out.append(nb::make_tuple(
        result_class(py::to_str(row.unit_key), match.score, nb::str(match.kind), match.source_equal,
                     match.tags_equal, match.previous_equal, match.next_equal, translation,
                     match.placeholders_reformed, match.can_apply),
        match.own_source));
  }
  return out;
}

// The ids of the rows whose source or translation is in token form, each once, in page order;
// for a query in token form, which meets the rows as they are stored, only a catalogue's
// message whose source is the query.
nb::list token_form_ids(nb::handle rows, nb::handle written_source) {
  nb::list ids;
  const std::string_view written = py::utf8_view(written_source, "written_source: str");
  const bool token_query = pavix::matching::holds_projected_token(written);
  // The set answers whether an id was already taken; the list keeps the page order, which a set
  // would lose.
  nb::set seen;
  for (nb::handle row : py::sequence_snapshot(rows, "rows: Iterable[MatchRow]")) {
    if (!is_instance_of(row, kMatchRow) && !is_instance_of(row, kCandidateRow))
      py::throw_expected("row: MatchRow", row.ptr());
    // A query in token form meets the units as stored, but a catalogue's message asked with
    // its own source is judged as msgfmt reads it, its placeholders written out.
    if (token_query && (text_field(row, "source_text") != written ||
                        nb::getattr(row, "po_flags", nb::none()).is_none()))
      continue;
    // A plain query keeps a row if either text holds a token. For a token query, the row's source
    // equals the query by now, so this test lets it through.
    if (!pavix::matching::holds_projected_token(text_field(row, "source_text")) &&
        !pavix::matching::holds_projected_token(text_field(row, "target_text")))
      continue;
    nb::object id = nb::getattr(row, "id");
    py::expect_str(id, "id: str");
    if (!seen.contains(id)) {
      seen.add(id);
      ids.append(id);
    }
  }
  return ids;
}

// Unlike read_signature, this takes database rows, where a missing pair id is an empty string and
// None is refused. Order and repeated pairs are kept.
db::TagSignature signature_from_pairs(nb::handle rows) {
  db::TagSignature out;
  for (nb::handle row : py::sequence_snapshot(rows, "rows: list[tuple[str, str]]")) {
    py::expect_tuple_of_size(row, 2, "row: tuple[str, str]");
    std::string pair_id = py::utf8_copy(row[1], "pair id: str");
    std::optional<std::string> id;
    if (!pair_id.empty()) id = std::move(pair_id);
    out.emplace_back(py::utf8_copy(row[0], "tag type: str"), std::move(id));
  }
  return out;
}

// For example, the rows ("b", "1") and ("br", "") give (("b", "1"), ("br", None)).
nb::tuple tag_rows_signature(nb::handle rows) {
  return signature_tuple(signature_from_pairs(rows));
}

// ids: the page's distinct ids in order; fetched: (unit id, tag type, pair id) rows in tag
// order. Each id maps to its signature, an id only the server returned follows the others.
nb::dict group_tag_signatures(nb::handle ids, nb::handle fetched) {
  nb::dict groups;
  for (nb::handle id : py::sequence_snapshot(ids, "ids: list[str]")) {
    py::expect_str(id, "id: str");
    // Every requested id is entered first, so one without tag rows still maps to an empty tuple,
    // and the result follows the order of the ids.
    if (!groups.contains(id)) groups[id] = nb::list();
  }
  for (nb::handle row : py::sequence_snapshot(fetched, "rows: list[tuple]")) {
    py::expect_tuple_of_size(row, 3, "row: tuple[str, str, str]");
    // Converting to str lets an id that arrives as another type, such as a UUID object, meet the
    // text ids entered above.
    nb::object id = nb::str(row[0]);
    if (!groups.contains(id)) groups[id] = nb::list();
    nb::list(groups[id]).append(nb::make_tuple(nb::str(row[1]), nb::str(row[2])));
  }
  nb::dict out;
  for (auto [id, pairs] : groups) out[id] = tag_rows_signature(pairs);
  return out;
}

}  // namespace

// Marking the arguments with none() lets None reach the functions, whose own checks then name the
// expected type.
PAVIX_BINDINGS(db_match_classification) {
  nb::module_ db_module = pavix::bind::submodule(m, "db", "Translation memory");
  // Names are matched to the C++ parameters by position, so this list must keep their order: the
  // keyword candidate_codes fills stored_codes. The last three may be left out.
  db_module.def(
      "rows_to_match_results", &rows_to_match_results, nb::arg("rows").none(),
      nb::arg("source").none(), nb::arg("previous_source").none(), nb::arg("next_source").none(),
      nb::arg("require_context").none(), nb::arg("require_tags").none(),
      nb::arg("source_tag_signature").none(), nb::arg("candidate_tag_signatures").none(),
      nb::arg("written_source").none() = nb::none(), nb::arg("candidate_codes").none() = nb::none(),
      nb::arg("query_syntaxes").none() = nb::none());
  db_module.def("token_form_ids", &token_form_ids, nb::arg("rows").none(),
                nb::arg("written_source").none());
  db_module.def("tag_rows_signature", &tag_rows_signature, nb::arg("rows").none());
  db_module.def("group_tag_signatures", &group_tag_signatures, nb::arg("ids").none(),
                nb::arg("rows").none());
  db_module.def(
      "reformed_translation",
      [](nb::handle candidate_source, nb::handle candidate_target, nb::handle query_source) {
        // The flag is returned apart from the text, so a caller can still read it when the
        // translation is None.
        auto [text, changed] =
            db::reformed_translation(py::utf8_view(candidate_source, "candidate_source: str"),
                                     py::utf8_view(candidate_target, "candidate_target: str"),
                                     py::utf8_view(query_source, "query_source: str"));
        nb::object translation = text ? nb::object(py::to_str(*text)) : nb::none();
        return nb::make_tuple(translation, changed);
      },
      nb::arg("candidate_source").none(), nb::arg("candidate_target").none(),
      nb::arg("query_source").none());
}
