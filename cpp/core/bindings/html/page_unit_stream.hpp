// The raw units of one HtmlExtractor pass, as (unit id, Data) pairs. Nothing is read before
// the first request; then the page is read from the extractor's path (or its stream's read())
// in chunks and parsed without the interpreter lock, and the units are turned into records,
// and their placeholders projected when a projection is given, a batch at a time before the
// lock is taken again, so each Data is built once. The page's locales are written to the
// extractor's attributes once its root element has been seen. The pass's spool is removed at the
// end, on a failure and by close().
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/html/page_records.hpp"
#include "html/page_pass.hpp"
#include "pavix/io/byte_source.hpp"
#include "pavix/py/borrow_guard.hpp"
#include "record_binding/data_model.hpp"
#include "record_binding/unit_placeholder_projector.hpp"

namespace pavix::html::binding {

class PageUnitStream {
 public:
  // `projection`: a ProjectionOptions whose placeholder switches are applied to every unit,
  // or None for the units as read.
  PageUnitStream(nanobind::object extractor, nanobind::handle projection);
  ~PageUnitStream();

  nanobind::object next();
  void close();

  // The whole-page road (materialize_page): open() first, with the lock held. fill() appends
  // up to `most` units, or units up to `most_bytes` bytes of ids and texts, to `out`, a failure
  // of the page in the place of the next unit ending it; false once the page has ended or
  // failed. The units are as the pass gave them (their records not made). Without the lock
  // when reads_file(), on any one thread at a time; with it otherwise (the page's stream is
  // read through the interpreter). The languages are published, with the lock, by
  // publish_languages_seen().
  void open();
  bool reads_file() const { return file_ != nullptr; }
  // The page's path, which errors are noted with; empty for a page read from a stream.
  const std::string& source_label() const { return label_; }
  bool fill(std::size_t most, std::size_t most_bytes, std::vector<ReadyUnit>& out);
  void publish_languages_seen();
  // The languages the pass has seen so far (none before the root element), taken by the
  // thread that fills; published later, with the lock, by publish_languages().
  std::optional<PageLanguages> languages_seen() const;
  void publish_languages(const std::optional<PageLanguages>& languages);
  // Once the page has ended: the visible text no unit offers, said by the extractor's
  // _report_unoffered(characters, runs), with the lock, when there is any.
  void report_unoffered();

  // Taken by the bound next() and close(): they read without the interpreter lock, so a
  // call from another thread meanwhile is refused ("Already borrowed").
  pavix::py::BorrowFlag& borrow() { return borrow_; }

 private:
  pavix::py::BorrowFlag borrow_;
  // One chunk of the page fed to the pass (the last call finishes it).
  void feed_chunk();
  // Appends the next units to `finished_`; false once the page has ended and all were taken.
  bool pull();
  // Projects the units in `finished_` (up to a failure among them) when a projection is given.
  void project_new();

  nanobind::object extractor_;
  std::optional<nativeformat::RecordProjection> projection_;
  nanobind::object stream_;  // the extractor's readable stream, when it has no path
  std::unique_ptr<io::ByteSource> file_;
  std::unique_ptr<PagePass> pass_;
  std::string buffer_;
  std::string label_;
  std::vector<FinishedUnit> finished_;
  // The data-model classes as the batch in `finished_` sees them (looked up once a batch).
  std::optional<nativeformat::DataModelClasses> classes_;
  std::size_t next_index_ = 0;
  UnofferedCount unoffered_;  // taken from the pass when the page ends
  bool opened_ = false, ended_ = false, closed_ = false, languages_published_ = false;
  bool unoffered_reported_ = false;
};

}  // namespace pavix::html::binding
