// The unit ids the PO reader gives the entries of a catalogue, entry by entry: PO
// regeneration reads the original once more through the reader's own unit mapping, so
// contexts, repeated identifiers, id markers and plural forms are keyed exactly as on import.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "po/source.hpp"
#include "po/unit_mapping.hpp"

namespace pavix::regen {

class PoReaderIds {
 public:
  // Opens `path` as the PO reader does with no locales and the mode taken from its name.
  // Throws as the reader's opening.
  explicit PoReaderIds(const std::string& path);

  // The ids, by plural index (0 without plural forms), of the next entry with that context
  // ("" for none) and identifier; entries before it are passed over. Empty once the
  // catalogue has no such entry. Throws the reader's errors where the reader meets them.
  std::map<long long, std::string> ids_of(std::string_view msgctxt, std::string_view msgid);

 private:
  // The next unit, or null at the end.
  po::PoUnit* next_unit();

  std::unique_ptr<po::PoSource> source_;
  std::unique_ptr<po::PoUnitMapper> mapper_;
  std::vector<po::PoUnit> units_;
  std::size_t position_ = 0;
  std::exception_ptr error_;
  bool exhausted_ = false;
};

}  // namespace pavix::regen
