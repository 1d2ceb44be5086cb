// The PO reader's units and their placeholder projection alone, without the interpreter:
// the catalogues read once into records (batches of 2048, as the import reads them), then
// each batch's units projected into packed codes as the import's worker projects them, best
// of <repeat>. Shows how much of the import's projection is the engine's own.
//   po_projection_engine_bench <repeat> <file.po>...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  std::vector<std::vector<pavix::po::PoUnit>> read;
  for (int i = 2; i < argc; ++i)
    for (auto& batch : read_batches(argv[i])) read.push_back(std::move(batch));
  std::size_t units = 0;
  for (const auto& batch : read) units += batch.size();
  std::map<std::string, ph::ProjectionSettings> made;
  pavix::unit::PackedBatchCodes codes;
  double best = 1e30;
  for (int r = 0; r < repeat; ++r) {
    auto batches = read;  // projection works in place
    const auto start = std::chrono::steady_clock::now();
    for (auto& batch : batches) {
      codes.clear();
      for (auto& unit : batch) {
        codes.open_unit();
        ph::project_data_record_packed(unit.record, settings_of(unit.record, made), codes);
      }
    }
    best = std::min(best, seconds_since(start));
  }
  std::printf("PO projection, %zu units: %.3f s, %.3f us/unit\n", units, best,
              best * 1e6 / static_cast<double>(std::max<std::size_t>(units, 1)));
  return 0;
}
