// The PO reader's engine alone, without the interpreter: time per unit of each stage on the
// given catalogues, read as PoReader reads them (batches of 2048). Stages: physical lines
// only, entries (lines, keywords and literals), units (entries, ids and records). Reading
// the stage times against the public PoReader row of bench/po_reader.py shows how much of a
// unit's cost is the engine and how much the interpreter objects.
//   po_reader_engine_bench <repeat> <file.po>...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "po/byte_source.hpp"
#include "po/entry_reader.hpp"
#include "po/line_reader.hpp"
#include "po/source.hpp"
#include "po/unit_mapping.hpp"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::uint64_t read_lines(const std::string& path) {
  pavix::po::PoLineReader lines(std::make_unique<pavix::po::FileByteSource>(path), path);
  std::uint64_t bytes = 0;
  while (lines.next()) bytes += lines.line().size();
  return bytes;
}

std::uint64_t read_entries(const std::string& path) {
  pavix::po::PoEntryReader reader(std::make_unique<pavix::po::FileByteSource>(path), path);
  std::uint64_t count = 0;
  while (reader.read_po_line()) ++count;
  return count;
}

std::uint64_t read_units(const std::string& path) {
  auto source =
      pavix::po::open_po_source(path, std::nullopt, std::nullopt, pavix::po::PoMode::auto_detect);
  pavix::po::PoUnitMapper mapper(*source);
  std::uint64_t count = 0;
  for (;;) {
    pavix::po::PoBatch batch = mapper.read_po_entry(2048);
    if (batch.error) std::rethrow_exception(batch.error);
    count += batch.units.size();
    if (batch.exhausted || batch.units.empty()) break;
  }
  return count;
}

template <class Read>
double best_of(int repeat, const std::vector<std::string>& paths, Read read,
               std::uint64_t& result) {
  double best = 1e30;
  for (int r = 0; r < repeat; ++r) {
    const auto start = std::chrono::steady_clock::now();
    result = 0;
    for (const auto& path : paths) result += read(path);
    best = std::min(best, seconds_since(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <repeat> <file.po>...\n", argv[0]);
    return 2;
  }
  const int repeat = std::max(1, std::atoi(argv[1]));
  const std::vector<std::string> paths(argv + 2, argv + argc);
  std::uint64_t bytes = 0, entries = 0, units = 0;
  const double lines_time = best_of(repeat, paths, read_lines, bytes);
  const double entries_time = best_of(repeat, paths, read_entries, entries);
  const double units_time = best_of(repeat, paths, read_units, units);
  const double per_unit = 1e6 / static_cast<double>(std::max<std::uint64_t>(units, 1));
  std::printf("PO engine, %zu file(s), %llu units:\n", paths.size(),
              static_cast<unsigned long long>(units));
  std::printf("  lines    %8.3f s  %6.3f us/unit\n", lines_time, lines_time * per_unit);
  std::printf("  entries  %8.3f s  %6.3f us/unit\n", entries_time, entries_time * per_unit);
  std::printf("  units    %8.3f s  %6.3f us/unit\n", units_time, units_time * per_unit);
  return 0;
}
