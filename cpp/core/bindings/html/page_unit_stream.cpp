/*
 * Reads an HTML page from a path or a Python stream and gives out its units, either one by one as
 * (id, data) tuples through next() or in batches through fill(). next() opens the page on first
 * use, refills finished_ through pull() and closes the stream at the end or on a failure; a caller
 * of fill() has to call open() and close() itself. Python objects are touched with the interpreter
 * lock held, while parsing and projecting need none. What the pass learns of the languages is
 * written back to the extractor.
 */
#include "bindings/html/page_unit_stream.hpp"

#include "pavix/py/checked.hpp"
#include "pavix/py/error_translation.hpp"
#include "pavix/py/exception_note.hpp"
#include "pavix/py/release.hpp"
#include "pavix/py/text.hpp"
#include "record_binding/record_building.hpp"

namespace nb = nanobind;

namespace pavix::html::binding {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Units turned into records at a time: waiting units stay in the pass's spool, not here.
constexpr std::size_t kRecordsPerPull = 128;

nb::object optional_str(const std::optional<std::string>& text) {
  return text ? nb::object(py::to_str(*text)) : nb::none();
}

}  // namespace

PageUnitStream::PageUnitStream(nb::object extractor, nb::handle projection)
    : extractor_(std::move(extractor)) {
  if (!projection.is_none()) projection_.emplace(projection);
}

PageUnitStream::~PageUnitStream() {
  // An exception leaving a destructor would end the process, so a failing close is dropped here.
  try {
    close();
  } catch (...) {
  }
}

void PageUnitStream::close() {
  if (closed_) return;
  // Set before the work, so a close that throws is not tried again by the destructor.
  closed_ = true;
  finished_.clear();
  classes_.reset();
  file_.reset();
  // Moved to a local first: pass_ is empty and the pass is freed even if its close() throws.
  std::unique_ptr<PagePass> pass = std::move(pass_);
  if (pass) pass->close();
}

void PageUnitStream::open() {
  opened_ = true;
  nb::object filepath = extractor_.attr("filepath");
  std::string source_locale = py::utf8_copy(extractor_.attr("source_locale"));
  std::optional<std::string> target_locale;
  nb::object target = extractor_.attr("target_locale");
  if (!target.is_none()) target_locale = py::utf8_copy(target);
  // A str is a path to open; anything else is taken as an object with read().
  if (nb::isinstance<nb::str>(filepath)) {
    const std::string path = py::utf8_copy(filepath);
    file_ = py::run_released([&] { return io::open_file_source(path); });
  } else {
    stream_ = filepath;
  }
  pass_ = std::make_unique<PagePass>(std::move(source_locale), std::move(target_locale));
  if (nb::isinstance<nb::str>(filepath)) {
    label_ = py::utf8_copy(filepath);
    pass_->set_label(label_);
  }
  buffer_.resize(kChunkBytes);
}

void PageUnitStream::project_new() {
  if (!projection_ || !projection_->active() || finished_.empty()) return;
  // Called before the lock is released; the loop below runs without it.
  projection_->prepare();
  py::run_released([&] {
    for (std::size_t i = 0; i < finished_.size(); ++i) {
      if (finished_[i].error) break;
      try {
        projection_->project_one(finished_[i].record);
      } catch (...) {
        // The units before the failing one are handed out first; the pass ends with its
        // error, which keeps the unit's id to be raised with (a failure of the page has none).
        std::string failed = std::move(finished_[i].id);
        // If unit 5 of 128 fails (counted from 0), units 0 to 4 stay and the sixth entry carries
        // the error and the id.
        finished_.resize(i);
        finished_.push_back({std::move(failed), {}, std::current_exception()});
        break;
      }
    }
  });
}

// Feeds one chunk, or finishes the pass when the input is empty. For a file no Python object is
// touched, so it may run without the lock; for a stream the caller must hold it, as read() is a
// Python call.
void PageUnitStream::feed_chunk() {
  const auto feed = [&](const char* bytes, std::size_t size) {
    if (size == 0) {
      ended_ = true;
      pass_->finish();
      unoffered_ = pass_->unoffered();
    } else {
      pass_->feed(bytes, size);
    }
  };
  if (file_) {
    feed(buffer_.data(), file_->read(buffer_.data(), buffer_.size()));
    return;
  }
  nb::object chunk = stream_.attr("read")(kChunkBytes);
  // A stream opened in text mode returns str and is refused here.
  if (!nb::isinstance<nb::bytes>(chunk)) {
    pavix::throw_error(pavix::ErrorCode::html_read_not_bytes);
  }
  const nb::bytes bytes = nb::borrow<nb::bytes>(chunk);
  // A short chunk is fed as it is; only an empty one ends the page. The parse works on this copy
  // while the lock is released.
  const std::string copy(bytes.c_str(), bytes.size());
  py::run_released([&] { feed(copy.data(), copy.size()); });
}

// Returns true even if the new chunk completed no unit, so next() calls it in a loop; false means
// the input has ended and nothing is left.
bool PageUnitStream::pull() {
  finished_.clear();
  next_index_ = 0;
  classes_.emplace();
  py::run_released([&] { take_ready(*pass_, kRecordsPerPull, finished_); });
  if (finished_.empty()) {
    if (ended_) return false;
    if (file_) {
      py::run_released([&] {
        feed_chunk();
        take_ready(*pass_, kRecordsPerPull, finished_);
      });
    } else {
      feed_chunk();
      py::run_released([&] { take_ready(*pass_, kRecordsPerPull, finished_); });
    }
  }
  // Done before any unit of this batch is built, so the extractor's languages are set by then if
  // the pass knows them.
  publish_languages_seen();
  project_new();
  return true;
}

// True means a limit was reached and more may follow; false means the page ended or failed, with
// the failure as the last entry.
bool PageUnitStream::fill(std::size_t most, std::size_t most_bytes, std::vector<ReadyUnit>& out) {
  const std::size_t before = out.size();
  std::size_t bytes = 0;
  for (;;) {
    const auto take = [&] {
      // Asks only for what is still missing: after 200 of 512 units, for 312. The byte difference
      // cannot wrap, as the loop returns once `bytes` reaches the limit.
      bytes += take_ready(*pass_, most - (out.size() - before), most_bytes - bytes, out);
    };
    // A page read from a stream is filled with the lock held: the units are taken without it.
    if (file_) {
      take();
    } else {
      py::run_released(take);
    }
    // Comes before the limits, since the error entry counts as a unit and could make a failed page
    // look unfinished.
    if (!out.empty() && out.back().error) return false;
    if (out.size() - before >= most || bytes >= most_bytes) return true;
    // Checked after taking, because finishing the pass may have made more units ready.
    if (ended_) return false;
    try {
      feed_chunk();
    } catch (...) {
      // The units taken so far are handed out first; the page ends with its error.
      out.push_back({{}, std::current_exception()});
      return false;
    }
  }
}

void PageUnitStream::publish_languages_seen() {
  publish_languages(languages_seen());
}

std::optional<PageLanguages> PageUnitStream::languages_seen() const {
  // There is no pass before open() or after close().
  if (!pass_ || !pass_->languages_known()) return std::nullopt;
  return pass_->languages();
}

void PageUnitStream::publish_languages(const std::optional<PageLanguages>& languages) {
  // The first known languages are written once; later calls leave the extractor alone.
  if (languages_published_ || !languages) return;
  languages_published_ = true;
  extractor_.attr("source_locale") = py::to_str(languages->source_locale);
  extractor_.attr("source_language") = optional_str(languages->source_language);
  extractor_.attr("target_language") = optional_str(languages->target_language);
}

void PageUnitStream::report_unoffered() {
  // A page given up before its end reports nothing, as the counts are read only when the pass
  // finishes.
  if (unoffered_reported_ || !ended_ || unoffered_.runs == 0) return;
  unoffered_reported_ = true;
  extractor_.attr("_report_unoffered")(unoffered_.characters, unoffered_.runs);
}

nb::object PageUnitStream::next() {
  if (closed_) return nb::object();
  try {
    if (!opened_) open();
    while (next_index_ == finished_.size()) {
      if (!pull()) {
        report_unoffered();
        close();
        // The end is an empty handle and not None.
        return nb::object();
      }
    }
    FinishedUnit& unit = finished_[next_index_++];
    // Without an id the failure belongs to the page and is raised as it is; with one it gets a
    // note naming the page and the unit.
    if (unit.error && unit.id.empty()) std::rethrow_exception(unit.error);
    if (unit.error) {
      try {
        std::rethrow_exception(unit.error);
      } catch (...) {
        py::rethrow_with_note(py::unit_location_note(label_, unit.id));
      }
    }
    const nativeformat::IdentifiedData built =
        nativeformat::build_identified_data(*classes_, unit.id, unit.record);
    // The tuple takes references of its own, so those held by `built` may go at the return.
    return py::checked(PyTuple_Pack(2, built.id.get(), built.data.get()));
  } catch (...) {
    // After a failure the stream is closed, so a further call reports the end and does not resume
    // behind the failed unit.
    close();
    throw;
  }
}

}  // namespace pavix::html::binding
