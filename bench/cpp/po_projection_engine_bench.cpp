// The PO reader's units and their placeholder projection alone, without the interpreter:
// the catalogues read into records (batches of 2048, as the import reads them), then each
// batch's units projected into packed codes as the import's worker projects them; the best
// of <repeat> reads, in CPU seconds of the projection alone. Shows how much of the import's
// projection is the engine's own.
//   po_projection_engine_bench <repeat> <file.po>...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "placeholder/options.hpp"
#include "placeholder/projection.hpp"
#include "placeholder/unit_operations.hpp"
#include "po/source.hpp"
#include "po/unit_mapping.hpp"
#include "unit/packed_batch_codes.hpp"

namespace {

namespace ph = pavix::placeholder;

// CPU seconds of this thread: on a shared machine they move far less than wall seconds.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::vector<pavix::po::PoUnit>> read_batches(const std::string& path) {
  auto source =
      pavix::po::open_po_source(path, std::nullopt, std::nullopt, pavix::po::PoMode::auto_detect);
  pavix::po::PoUnitMapper mapper(*source);
  std::vector<std::vector<pavix::po::PoUnit>> batches;
  for (;;) {
    pavix::po::PoBatch batch = mapper.read_po_entry(2048);
    if (batch.error) std::rethrow_exception(batch.error);
    if (batch.units.empty()) break;
    const bool exhausted = batch.exhausted;
    batches.push_back(std::move(batch.units));
    if (exhausted) break;
  }
  return batches;
}

// The settings of a unit's gettext flag line, made once per line.
const ph::ProjectionSettings& settings_of(const pavix::unit::UnitRecord& record,
                                          std::map<std::string, ph::ProjectionSettings>& made) {
  std::string line;
  for (const auto& [key, value] : record.extensions)
    if (key == "flags") line = value;
  auto found = made.find(line);
  if (found != made.end()) return found->second;
  std::vector<std::string> flags;
  if (!line.empty()) flags.push_back(line);
  ph::ProjectionSettings settings{ph::build_placeholder_options({}, flags, true), true, true, true};
  return made.emplace(line, std::move(settings)).first->second;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <repeat> <file.po>...\n", argv[0]);
    return 2;
  }
  const int repeat = std::max(1, std::atoi(argv[1]));
  std::size_t units = 0;
  std::map<std::string, ph::ProjectionSettings> made;
  pavix::unit::PackedBatchCodes codes;
  double best = 1e30;
  for (int r = 0; r < repeat; ++r) {
    // Read afresh each time: projection writes into the storage the reader made.
    std::vector<std::vector<pavix::po::PoUnit>> batches;
    for (int i = 2; i < argc; ++i)
      for (auto& batch : read_batches(argv[i])) batches.push_back(std::move(batch));
    units = 0;
    for (const auto& batch : batches) units += batch.size();
    const double start = thread_seconds();
    for (auto& batch : batches) {
      codes.clear();
      for (auto& unit : batch) {
        codes.open_unit();
        ph::project_data_record_packed(unit.record, settings_of(unit.record, made), codes);
      }
    }
    best = std::min(best, thread_seconds() - start);
  }
  std::printf("PO projection, %zu units: %.3f s CPU, %.3f us/unit\n", units, best,
              best * 1e6 / static_cast<double>(std::max<std::size_t>(units, 1)));
  return 0;
}
