// The raw units of one PoExtractor run, as (unit id, Data) pairs. Nothing happens before the
// first request; then the extractor's path, locales and mode are read, the catalogue is opened
// and read in batches with the interpreter lock released. The header's metadata is written to
// the extractor's attributes before the first pair is handed out. A failure is raised after
// the pairs read before it; the stream then ends. The file and the unit-id index (with its
// spool) are released at the end, on a failure, and by close().
#pragma once

#include <nanobind/nanobind.h>

#include <exception>
#include <memory>
#include <vector>

#include "po_extraction/catalogue_units.hpp"

namespace pavix::po_extraction::binding {

class UnitStream {
 public:
  explicit UnitStream(nanobind::object extractor) : extractor_(std::move(extractor)) {}
  ~UnitStream();

  // The next pair, or an invalid object at the end.
  nanobind::object next();
  // Refused while next() reads on another thread (batches are read without the lock).
  void close();
  // Whether the run's id index has moved to its spool, for tests.
  bool id_spilled() const;

 private:
  void shut();
  void open();
  void publish_header();
  nanobind::object make_pair(PoUnit& unit);

  nanobind::object extractor_;
  std::unique_ptr<CatalogueUnits> units_;
  std::vector<PoUnit> batch_;
  std::size_t position_ = 0;
  std::exception_ptr pending_;
  std::string source_locale_;
  std::optional<std::string> target_locale_;
  ReadingMode reading_ = ReadingMode::gettext;
  std::string display_path_;  // the catalogue as its refusals name it
  // The Plural-Forms every plural form of a catalogue read for its translations carries
  // (po/plural_rule.hpp), once the header is read; invalid without one.
  nanobind::object plural_rule_;
  bool more_ = true;
  bool header_published_ = false;
  bool closed_ = false;
  bool busy_ = false;
  // The classes and members the pairs are made of, fetched when the run opens.
  nanobind::object data_, plural_, comment_, meta_;
  nanobind::object statuses_[3];
  nanobind::object categories_[7];
};

}  // namespace pavix::po_extraction::binding
