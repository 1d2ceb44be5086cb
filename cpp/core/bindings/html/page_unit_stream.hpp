// The raw units of one HtmlExtractor pass, as (unit id, Data) pairs. Nothing is read before
// the first request. A page named by path is read ahead on a thread of its own (see
// page_read_ahead.hpp); a page given as a stream is read through its read() in chunks and
// parsed without the interpreter lock. Either way the units are turned into records, and
// their placeholders projected when a projection is given, before the lock is taken, so each
// Data is built once. The page's locales are written to the extractor's attributes once its
// root element has been seen. The pass's spool is removed at the end, on a failure and by
// close().
#pragma once

#include <nanobind/nanobind.h>

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bindings/html/page_read_ahead.hpp"
#include "html/page_pass.hpp"
#include "pavix/io/byte_source.hpp"
#include "unit_bridge/data_model.hpp"
#include "unit_bridge/unit_placeholder_projector.hpp"

namespace pavix::html::binding {

class PageUnitStream {
 public:
  // `projection`: a ProjectionOptions whose placeholder switches are applied to every unit,
  // or None for the units as read.
  PageUnitStream(nanobind::object extractor, nanobind::handle projection);
  ~PageUnitStream();

  nanobind::object next();
  void close();
  // The spool directory of the running pass ("" before it starts).
  std::string spool_directory() const { return spool_directory_; }

 private:
  void open();
  // Appends the next units to `finished_`; false once the page has ended and all were taken.
  bool pull();
  bool pull_from_stream();
  void project_new(std::size_t first);
  void publish_languages(const std::optional<PageLanguages>& languages);

  nanobind::object extractor_;
  std::optional<nativeformat::RecordProjection> projection_;
  // One projection per projecting thread of a page read ahead.
  std::deque<nativeformat::RecordProjection> thread_projections_;
  // A projection that could not be set up: raised in the place of the first unit.
  std::exception_ptr projection_error_;
  nanobind::object stream_;  // the extractor's readable stream, when it has no path
  std::unique_ptr<io::ByteSource> file_;
  std::unique_ptr<PagePass> pass_;
  std::unique_ptr<PageReadAhead> read_ahead_;
  std::vector<FinishedUnit> finished_;
  // The data-model classes as the batch in `finished_` sees them (looked up once a batch).
  std::optional<nativeformat::DataModelClasses> classes_;
  std::size_t next_index_ = 0;
  std::string spool_directory_;
  bool opened_ = false, ended_ = false, closed_ = false, languages_published_ = false;
};

}  // namespace pavix::html::binding
