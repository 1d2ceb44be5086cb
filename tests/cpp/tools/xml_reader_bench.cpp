// Benchmark tool (not a test): times a bare tokenizer pass and a full record-reader pass over
// files and prints one JSON line per file. bench/xml_reader.py runs it beside lxml.
//   xml_reader_bench (tmx|xliff) MODE FILE...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tmx_xliff/record_reader.hpp"
#include "xml/byte_source.hpp"
#include "xml/encoding.hpp"
#include "xml/tokenizer.hpp"

namespace {

// Times two passes over each input file, both from opening it to end of input: first the bare
// tokenizer, then the record reader pulling batches. Both times come from the steady clock through
// one helper that gives fractional seconds, so changes to the system time don't disturb them. The
// counts gathered on the way are printed with the times, after both passes are done.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pavix;
  if (argc < 4) return 2;
  tmx_xliff::ReaderOptions options;
  options.format =
      std::string(argv[1]) == "xliff" ? tmx_xliff::Format::kXliff : tmx_xliff::Format::kTmx;
  const std::string mode = argv[2];
  // Any other mode text, misspellings included, selects the full mode.
  options.mode = mode == "text"          ? tmx_xliff::Mode::kText
                 : mode == "text_status" ? tmx_xliff::Mode::kTextStatus
                                         : tmx_xliff::Mode::kFull;
  for (int i = 3; i < argc; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::size_t events = 0;
    {
      // The tokenizer is destroyed at the end of this block, before the clock is read, so the time
      // covers opening, decoding, scanning and teardown.
      xml::Tokenizer tokenizer(xml::decode_input(xml::open_file_source(argv[i])).source);
      while (tokenizer.next().kind != xml::EventKind::kEndOfInput) ++events;
    }
    const double tokenize = seconds_since(start);
    start = std::chrono::steady_clock::now();
    std::size_t records = 0, complex = 0;
    auto reader = tmx_xliff::XmlRecordReader::open(argv[i], options);
    for (;;) {
      tmx_xliff::RecordBatch batch = reader->read_batch(256);
      records += batch.records.size();
      for (const auto& record : batch.records) complex += record.is_complex;
      // Checked before end_of_input, so a failed read can't pass as a finished one.
      if (batch.error) std::rethrow_exception(batch.error);
      if (batch.end_of_input) break;
    }
    const double read = seconds_since(start);
    rusage usage{};
    // The peak belongs to the whole process and never falls, so a small file after a large one
    // still shows the large one's peak.
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"events\":%zu,\"tokenize_s\":%.6f,\"records\":%zu,\"complex\":%zu,\"read_s\":%.6f,"
        "\"max_rss_kb\":%ld}\n",
        events, tokenize, records, complex, read, usage.ru_maxrss);
  }
  return 0;
}
