// Reads a whole document held in memory with the record reader, for the tests.
#pragma once

#include <string>
#include <vector>

#include "pavix/common/errors.hpp"
#include "tmx_xliff/record_reader.hpp"

namespace pavix::tmx_xliff::testing_support {

// After a failure, records and batch_sizes still hold what was read before it, while header keeps
// its defaults.
struct ReadResult {
  std::vector<NativeXmlRecord> records;
  std::vector<std::size_t> batch_sizes;
  ReaderHeader header;
  std::string error;  // what() of the failure, empty when the document was read
};

inline ReadResult read_document(const std::string& document, ReaderOptions options,
                                std::size_t batch_size = 256) {
  ReadResult result;
  try {
    // Opening stays inside the try because it already reads input and can fail on its own.
    auto reader = XmlRecordReader::open_bytes(document, std::move(options));
    for (;;) {
      RecordBatch batch = reader->read_batch(batch_size);
      if (!batch.records.empty()) result.batch_sizes.push_back(batch.records.size());
      for (NativeXmlRecord& record : batch.records) result.records.push_back(std::move(record));
      // Rethrown only after the records of the same batch were stored, since a batch can carry
      // both.
      if (batch.error) std::rethrow_exception(batch.error);
      if (batch.end_of_input) break;
    }
    // Taken after the last batch because units can still add locales to the header.
    result.header = reader->header();
  } catch (const Error& e) {
    result.error = e.what();
  }
  return result;
}

// Sets only the format and the mode; languages and strictness keep their defaults until a test
// changes them.
inline ReaderOptions tmx(Mode mode = Mode::kFull) {
  ReaderOptions options;
  options.format = Format::kTmx;
  options.mode = mode;
  return options;
}

inline ReaderOptions xliff(Mode mode = Mode::kFull) {
  ReaderOptions options;
  options.format = Format::kXliff;
  options.mode = mode;
  return options;
}

}  // namespace pavix::tmx_xliff::testing_support
