/*
 * Joins the matching engine, which knows units only by position, to the interpreter's unit ids.
 * The constructor walks the document once and stores the n-th unit's id and source at position n
 * of ids_ and snapshot_, with positions_ as the way back from id to position. Queries translate
 * ids to positions where needed, ask the engine, and map its positions back through ids_. Building
 * the index, finding candidates and ranking run with the interpreter lock released, so whatever
 * they need from Python objects is gathered beforehand. Targets and tags are not stored: they are
 * read from the document passed to the call.
 */
#include "bindings/matching/match_index_object.hpp"

#include <set>
#include <string>

#include "bindings/matching/unit_fields.hpp"
#include "pavix/common/errors.hpp"
#include "pavix/py/argument_checks.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "placeholder/projection_format.hpp"
#include "record_binding/record_extraction.hpp"

namespace nb = nanobind;
namespace py = pavix::py;

namespace pavix::matching::binding {
namespace {

// Two strs are equal: the same object, or equal contents.
bool same_text(PyObject* x, PyObject* y) {
  if (x == y) return true;
  // Values that are not strs are equal only when they are the same object.
  if (!PyUnicode_Check(x) || !PyUnicode_Check(y)) return false;
  const int equal = PyUnicode_Compare(x, y);
  // PyUnicode_Compare returns -1 both for "less than" and for a failure; only the error indicator
  // tells them apart.
  if (equal == -1 && PyErr_Occurred()) pavix::py::throw_pending();
  return equal == 0;
}

// Reading a unit may run interpreter code (a property of a Data subclass) that edits the
// document; a walk that meets a changed size stops as the interpreter's own iteration does.
void expect_size(nb::handle data, Py_ssize_t size) {
  // Only the number of entries is compared, so replacing the value of an existing key does not
  // stop the walk.
  if (PyDict_Size(data.ptr()) != size) throw_error(ErrorCode::dictionary_changed_size);
}

}  // namespace

MatchIndexObject::MatchIndexObject(nb::handle data) {
  py::expect_dict(data, "dict");
  // The lists hold every key and source, so the UTF-8 views below stay valid without the
  // interpreter lock.
  std::vector<std::string_view> sources;
  const Py_ssize_t size = PyDict_Size(data.ptr());
  sources.reserve(static_cast<std::size_t>(size));
  Py_ssize_t at = 0;
  PyObject* key = nullptr;
  PyObject* unit = nullptr;
  while (PyDict_Next(data.ptr(), &at, &key, &unit)) {
    // PyDict_Next lends its references. Holding them keeps key and unit alive if reading the
    // source runs code that drops them from the document.
    const nb::object held_key = nb::borrow(key), held_unit = nb::borrow(unit);
    py::expect_str(key, "unit id: str");
    nb::object source = unit_source(unit);
    expect_size(data, size);
    // The size before the push below is this unit's position: 0 for the first, 1 for the second.
    // The dict, both lists and the sources must grow together, or positions would lead to the
    // wrong ids.
    positions_[nb::handle(key)] = nb::int_(sources.size());
    ids_.append(nb::handle(key));
    snapshot_.append(source);
    sources.push_back(py::utf8_view(source));
  }
  engine_ = py::run_released([&] { return std::make_unique<MatchIndex>(sources); });
}

bool MatchIndexObject::is_current(nb::handle data, nb::handle ids, nb::handle snapshot) {
  py::expect_dict(data, "dict");
  // Something other than a list counts as out of date, while a document that is not a dict raises.
  if (!PyList_Check(ids.ptr()) || !PyList_Check(snapshot.ptr())) return false;
  const Py_ssize_t count = PyDict_Size(data.ptr());
  // Different lengths settle the answer before any unit is read.
  if (PyList_GET_SIZE(ids.ptr()) != count || PyList_GET_SIZE(snapshot.ptr()) != count) return false;
  Py_ssize_t at = 0;
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* unit = nullptr;
  while (PyDict_Next(data.ptr(), &at, &key, &unit)) {
    const nb::object held_key = nb::borrow(key), held_unit = nb::borrow(unit);
    // Reading a unit may run interpreter code that changes the lists too: their lengths are
    // checked before every read.
    if (position >= PyList_GET_SIZE(ids.ptr())) return false;
    // Order matters: ids a, b against a document now ordered b, a fail at position 0, even if the
    // sources are unchanged.
    if (!same_text(key, PyList_GET_ITEM(ids.ptr(), position))) return false;
    nb::object source = unit_source(unit);
    expect_size(data, count);
    if (position >= PyList_GET_SIZE(snapshot.ptr())) return false;
    if (!same_text(source.ptr(), PyList_GET_ITEM(snapshot.ptr(), position))) return false;
    ++position;
  }
  return true;
}

std::optional<Position> MatchIndexObject::position_of(nb::handle unit_id) const {
  PyObject* found = PyDict_GetItemWithError(positions_.ptr(), unit_id.ptr());
  if (!found) {
    // A null result means either a missing key or an error such as an unhashable id; only the
    // first becomes an empty optional.
    if (PyErr_Occurred()) pavix::py::throw_pending();
    return std::nullopt;
  }
  // The constructor is what fills this dict, with ints counted up from 0.
  return static_cast<Position>(PyLong_AsUnsignedLong(found));
}

nb::list MatchIndexObject::projected_syntaxes(nb::handle data) const {
  py::expect_dict(data, "dict");
  // The set removes duplicates and gives the sorted order of the result.
  std::set<std::string> found;
  // When the engine holds no projected tokens, the walk over the document is skipped and the list
  // is empty.
  if (engine_->holds_projected_tokens()) {
    const Py_ssize_t size = PyDict_Size(data.ptr());
    Py_ssize_t at = 0;
    PyObject* key = nullptr;
    PyObject* unit = nullptr;
    while (PyDict_Next(data.ptr(), &at, &key, &unit)) {
      const nb::object held_unit = nb::borrow(unit);
      nb::object tags = unit_tags(unit);
      // Reading the tags may have changed the document, so this comes before the tags are used or
      // the walk goes on.
      expect_size(data, size);
      if (tags.is_none()) continue;
      placeholder::add_projected_syntaxes(
          pavix::nativeformat::extract_tags_object(tags.ptr()).source_tag_map, found);
    }
  }
  nb::list out;
  for (const std::string& syntax : found) out.append(py::to_str(syntax));
  return out;
}

nb::list MatchIndexObject::exact_ids(nb::handle text) const {
  py::TextReader texts;
  nb::list out;
  // Engine positions index ids_ directly, because both were filled in the same walk.
  for (Position p : engine_->exact_positions(texts.text(text))) out.append(ids_[p]);
  return out;
}

nb::set MatchIndexObject::token_ids(nb::handle token) const {
  py::TextReader texts;
  nb::set out;
  for (Position p : engine_->token_positions(texts.text(token))) out.add(ids_[p]);
  return out;
}

nb::list MatchIndexObject::distinct_texts() const {
  nb::list out;
  for (std::string_view text : engine_->distinct_texts()) out.append(py::to_str(text));
  return out;
}

nb::list MatchIndexObject::distinct_tokens() const {
  nb::list out;
  for (std::string_view token : engine_->distinct_tokens()) out.append(py::to_str(token));
  return out;
}

nb::object MatchIndexObject::match_text(nb::handle unit_id) const {
  const std::optional<Position> p = position_of(unit_id);
  if (!p) return nb::none();
  return py::to_str(engine_->match_text(*p));
}

nb::object MatchIndexObject::current_match_text(nb::handle unit_id, nb::handle source) const {
  const std::optional<Position> p = position_of(unit_id);
  // A unit edited since the build gets None here, not the match text of its old source. The
  // position is valid in snapshot_, which has one entry per id.
  if (!p || !same_text(source.ptr(), PyList_GET_ITEM(snapshot_.ptr(), *p))) return nb::none();
  return py::to_str(engine_->match_text(*p));
}

nb::list MatchIndexObject::candidate_ids(nb::handle query, nb::handle exclude, std::size_t most,
                                         nb::handle exclude_source) const {
  py::TextReader texts;
  const std::string_view query_text = texts.text(query, "normalized_source: str");
  // An absent text and an empty one are different: None leaves the optional unset, while an empty
  // str is passed on as a text to leave out.
  std::optional<std::string_view> left_out_text;
  if (!exclude_source.is_none()) left_out_text = texts.text(exclude_source, "str or None");
  std::vector<Position> excluded;
  for (nb::handle unit_id : exclude) {
    // Ids unknown to the index are passed over; they have no position, so they could not be among
    // the candidates anyway.
    if (const std::optional<Position> p = position_of(unit_id)) excluded.push_back(*p);
  }
  const std::vector<Position> found = py::run_released(
      [&] { return engine_->candidates(query_text, excluded, most, left_out_text); });
  nb::list out;
  for (Position p : found) out.append(ids_[p]);
  return out;
}

nb::tuple MatchIndexObject::rank(nb::handle query, nb::handle data, std::size_t most,
                                 double threshold, std::size_t keep_with_target,
                                 std::size_t keep_without_target) const {
  py::TextReader texts;
  const std::string_view query_text = texts.text(query);
  py::expect_dict(data, "dict");
  // The query is also given as the text to leave out, so units whose match text equals it are not
  // ranked against themselves.
  const std::vector<Position> candidates =
      py::run_released([&] { return engine_->candidates(query_text, {}, most, query_text); });
  // Translations are not part of the snapshot: they are read from the document now.
  std::vector<std::uint8_t> has_target(candidates.size(), 0);
  for (std::size_t r = 0; r < candidates.size(); ++r) {
    PyObject* unit = PyDict_GetItemWithError(data.ptr(), ids_[candidates[r]].ptr());
    if (!unit) {
      if (PyErr_Occurred()) pavix::py::throw_pending();
      continue;
    }
    has_target[r] = unit_has_target(unit) ? 1 : 0;
  }
  // The flags are complete by now, so scoring reads no unit and can run without the lock.
  const Ranking ranking = py::run_released([&] {
    return rank_candidates(*engine_, query_text, candidates, has_target, threshold,
                           keep_with_target, keep_without_target);
  });
  // Keeps the order in which the ranking lists its candidates and swaps each position for its unit
  // id.
  const auto entries = [&](const std::vector<ScoredCandidate>& scored) {
    nb::list out;
    for (const ScoredCandidate& c : scored)
      out.append(nb::make_tuple(ids_[c.position], c.score, c.rank));
    return out;
  };
  return nb::make_tuple(entries(ranking.with_target), ranking.with_target_complete,
                        entries(ranking.without_target));
}

}  // namespace pavix::matching::binding
