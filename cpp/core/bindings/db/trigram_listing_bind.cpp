// The fuzzy tiers of a batch's queries over one dense scope, scored from the server's one
// listing of the scope's trigrams (db/trigram_listing.hpp): the listing parsed once, each
// query's candidates found and ordered here, handed out a page at a time as (id, score) pairs.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "db/trigram_listing.hpp"
#include "pavix/py/binding_registry.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/integers.hpp"
#include "pavix/py/release_when_long.hpp"
#include "pavix/py/text.hpp"
#include "pavix/py/type_check.hpp"

namespace nb = nanobind;
namespace py = pavix::py;
namespace db = pavix::db;

namespace {

// Holds a parsed listing that many queries can share, together with the flag that keeps rankings
// of it apart. rank borrows the flag, scores one query against the listing and returns a
// TrigramRankingObject, which keeps this object alive and reads ids from it whenever a page is
// taken. Candidates are put in order page by page, so a caller that stops early does not pay for
// sorting the rest.
class TrigramListingObject {
 public:
  explicit TrigramListingObject(nb::bytes listing)
      : listing_(py::run_released_when_long(listing.size(), [&] {
          return db::TrigramListing(std::string_view(listing.c_str(), listing.size()));
        })) {}

  std::size_t size() const { return listing_.size(); }

  db::TrigramListing& listing() { return listing_; }
  py::BorrowFlag& flag() { return flag_; }

 private:
  db::TrigramListing listing_;
  py::BorrowFlag flag_;
};

// One query's candidates, ordered as far as they have been taken.
class TrigramRankingObject {
 public:
  // owner is the Python listing object. The rows carry row numbers, not ids, so the listing must
  // live as long as the ranking.
  TrigramRankingObject(nb::object owner, std::vector<db::ScoredRow> rows)
      : owner_(std::move(owner)), rows_(std::move(rows)) {}

  std::size_t size() const { return rows_.size(); }

  // The candidates from `start` to `stop` (None: to the end), best first, as (id, score).
  nb::list take(nb::handle start, nb::handle stop) {
    const std::int64_t first = py::int_argument(start, "start: int");
    const std::int64_t last = stop.is_none() ? std::numeric_limits<std::int64_t>::max()
                                             : py::int_argument(stop, "stop: int | None");
    // Negative bounds become 0 and do not count from the end: take(-2, None) gives all candidates,
    // and take(0, -1) gives none.
    const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(first, 0));
    const std::size_t to =
        std::min(static_cast<std::size_t>(std::max<std::int64_t>(last, 0)), rows_.size());
    // Ordering extends the part already done. With five rows, take(0, 2) orders as far as 2, and
    // take(2, None) goes on from there to 5; asking for an earlier page again sorts nothing.
    if (to > ordered_) ordered_ = db::order_candidates(rows_, ordered_, to);
    auto& owner = nb::cast<TrigramListingObject&>(owner_);
    nb::list out;
    for (std::size_t i = from; i < to; ++i) {
      const std::string_view id = owner.listing().id(rows_[i].row);
      // The score is widened to a Python float, so a single-precision 0.3 shows as about
      // 0.30000001.
      out.append(
          nb::make_tuple(nb::str(id.data(), id.size()), static_cast<double>(rows_[i].score)));
    }
    return out;
  }

 private:
  nb::object owner_;
  std::vector<db::ScoredRow> rows_;
  // How many leading rows are already in final order; order_candidates returns the new value.
  std::size_t ordered_ = 0;
};

TrigramRankingObject rank(nb::handle self, nb::handle trigrams, nb::handle text_position,
                          nb::handle threshold, nb::handle token_form_only) {
  auto& owner = nb::cast<TrigramListingObject&>(self);
  // Held until return, because the scoring below may let other threads run, and one of them could
  // call rank on the same listing.
  py::BorrowFlag::Exclusive held(owner.flag());
  const std::int64_t position = py::int_argument(text_position, "text_position: int");
  // An int is refused, not converted: a threshold of 1 raises where 1.0 is accepted.
  if (!PyFloat_Check(threshold.ptr())) py::throw_expected("threshold: float", threshold.ptr());
  if (!PyBool_Check(token_form_only.ptr()))
    py::throw_expected("token_form_only: bool", token_form_only.ptr());
  // Built before the scoring starts, since it reads a Python string and needs the interpreter
  // lock.
  const db::TrigramSet query = owner.listing().query_set(py::utf8_view(trigrams, "trigrams: str"));
  const auto minimum = static_cast<float>(PyFloat_AS_DOUBLE(threshold.ptr()));
  const bool token_only = token_form_only.ptr() == Py_True;
  // Positions outside 32 bits are clamped, not wrapped: -1 becomes 0 and 4294967296 becomes
  // 4294967295.
  const auto text = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(position, 0, std::numeric_limits<std::uint32_t>::max()));
  const db::TrigramListing& listing = owner.listing();
  std::vector<db::ScoredRow> rows = py::run_released_when_long(
      listing.size() * 64, [&] { return listing.candidates(query, text, minimum, token_only); });
  return TrigramRankingObject(nb::borrow(self), std::move(rows));
}

}  // namespace

PAVIX_BINDINGS(db_trigram_listing) {
  nb::module_ db_module = pavix::bind::submodule(m, "db", "Translation memory");
  nb::class_<TrigramListingObject>(db_module, "TrigramListing")
      .def(nb::init<nb::bytes>(), nb::arg("listing"))
      .def("__len__", &TrigramListingObject::size)
      .def("rank", &rank, nb::arg("trigrams").none(), nb::arg("text_position").none(),
           nb::arg("threshold").none(), nb::arg("token_form_only").none());
  // Has no constructor for Python; instances come from TrigramListing.rank.
  nb::class_<TrigramRankingObject>(db_module, "TrigramRanking")
      .def("__len__", &TrigramRankingObject::size)
      .def("take", &TrigramRankingObject::take, nb::arg("start").none(), nb::arg("stop").none());
}
