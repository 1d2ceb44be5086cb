// The raw units of one HtmlExtractor pass, as (unit id, Data) pairs. Nothing is read before
// the first request; then the page is read from the extractor's path (or its stream's read())
// in chunks and parsed without the interpreter lock. The page's locales are written to the
// extractor's attributes once its root element has been seen. The pass's spool is removed at
// the end, on a failure and by close().
#pragma once

#include <nanobind/nanobind.h>

#include <memory>
#include <optional>
#include <string>

#include "html/page_pass.hpp"
#include "pavix/io/byte_source.hpp"

#include "bindings/inline_codes/segment_records.hpp"

namespace pavix::html::binding {

class PageUnitStream {
 public:
  explicit PageUnitStream(nanobind::object extractor) : extractor_(std::move(extractor)) {}
  ~PageUnitStream();

  nanobind::object next();
  void close();
  // The spool directory of the running pass ("" before it starts).
  std::string spool_directory() const { return spool_directory_; }

 private:
  void open();
  bool pull();  // feeds one more chunk; false once the input has ended
  void publish_languages();

  nanobind::object extractor_;
  // Made at the first unit with codes, so that code kinds are looked up once per run.
  std::optional<inline_codes::binding::SegmentRecords> records_;
  nanobind::object stream_;  // the extractor's readable stream, when it has no path
  std::unique_ptr<io::ByteSource> file_;
  std::unique_ptr<PagePass> pass_;
  std::string buffer_;
  std::string spool_directory_;
  bool opened_ = false, ended_ = false, closed_ = false, languages_published_ = false;
};

}  // namespace pavix::html::binding
