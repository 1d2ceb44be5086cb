// The raw units of one HtmlExtractor pass, as (unit id, Data) pairs. Nothing is read before
// the first request; then the page is read from the extractor's path (or its stream's read())
// in chunks and parsed without the interpreter lock, and the units each chunk finishes are
// turned into records (and their placeholders projected, when a projection is given) before
// the lock is taken again, so each Data is built once. The page's locales are written to the
// extractor's attributes once its root element has been seen. The pass's spool is removed at
// the end, on a failure and by close().
#pragma once

#include <nanobind/nanobind.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "html/page_pass.hpp"
#include "pavix/io/byte_source.hpp"
#include "unit/unit_record.hpp"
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
  // A finished unit, or the failure that ends the pass at this place.
  struct Finished {
    std::string id;
    unit::UnitRecord record;
    std::exception_ptr error;
  };

  void open();
  // Takes the next units the pass has ready, else feeds one more chunk first; false once
  // the input has ended and every unit was taken.
  bool pull();
  // Without the lock: one chunk into the pass; a batch of its ready units into records.
  void feed_chunk(const char* bytes, std::size_t size);
  void take_ready();
  void project_new(std::size_t first);
  void publish_languages();

  nanobind::object extractor_;
  std::optional<nativeformat::RecordProjection> projection_;
  nanobind::object stream_;  // the extractor's readable stream, when it has no path
  std::unique_ptr<io::ByteSource> file_;
  std::unique_ptr<PagePass> pass_;
  std::deque<Finished> finished_;
  std::string buffer_;
  std::string spool_directory_;
  bool opened_ = false, ended_ = false, closed_ = false, languages_published_ = false;
};

// The record of a unit as the data model holds it.
unit::UnitRecord unit_record(PageUnit&& unit);

}  // namespace pavix::html::binding
