// Unit-id registry throughput and memory: registers N ids, then looks each up again (and as
// many absent ids), either in one registry (which spills to its temporary files past 16,384
// ids) or in fresh registries of 16,384 ids each (memory mode only). Prints rates and the
// peak RSS at checkpoints, which must stay flat once the registry has spilled.
//   unit_id_registry_bench <count> <spilled|memory>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_ids.hpp"
#include "unit_ids/limits.hpp"
#include "unit_ids/registry.hpp"

using pavix::bench::bench_id;
using pavix::unit_ids::UnitIdRegistry;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void fail(const pavix::unit_ids::IoError& error) {
  std::fprintf(stderr, "registry failed: %s\n", error.text().c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <count> <spilled|memory>\n", argv[0]);
    return 2;
  }
  const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const bool spilled = std::string(argv[2]) == "spilled";
  const std::uint64_t chunk = spilled ? count : pavix::unit_ids::kMaxMemoryKeys;
  std::string id;

  // Cost of making the ids alone, to read the rates below against.
  auto start = std::chrono::steady_clock::now();
  std::uint64_t sink = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    bench_id(i, id);
    sink += static_cast<unsigned char>(id[7]);
  }
  const double generate = seconds_since(start);

  double insert_time = 0, lookup_time = 0;
  std::uint64_t slot_count = 0;
  for (std::uint64_t base = 0; base < count; base += chunk) {
    const std::uint64_t end = std::min(count, base + chunk);
    auto registry = std::make_unique<UnitIdRegistry>();
    start = std::chrono::steady_clock::now();
    static constexpr std::uint64_t kCheckpoints[] = {1000000,  2000000,  5000000,  10000000,
                                                     20000000, 50000000, 100000000};
    std::size_t checkpoint = 0;
    for (std::uint64_t i = base; i < end; ++i) {
      bench_id(i, id);
      auto result = registry->register_unit_id(id, 2);
      if (!result.ok()) fail(result.error());
      if (spilled && checkpoint < std::size(kCheckpoints) && i + 1 == kCheckpoints[checkpoint]) {
        std::printf("  after %llu ids: peak RSS %ld MiB\n", static_cast<unsigned long long>(i + 1),
                    peak_rss_mib());
        ++checkpoint;
      }
    }
    insert_time += seconds_since(start);
    start = std::chrono::steady_clock::now();
    for (std::uint64_t i = base; i < end; ++i) {
      bench_id(i, id);
      auto present = registry->unit_id_is_registered(id);
      if (!present.ok()) fail(present.error());
      if (!present.value()) std::abort();
      bench_id(i + count, id);  // never registered
      auto absent = registry->unit_id_is_registered(id);
      if (!absent.ok()) fail(absent.error());
      if (absent.value()) std::abort();
    }
    lookup_time += seconds_since(start);
    slot_count = registry->disk_slot_count();
  }
  std::printf(
      "registry %s n=%llu: insert %.2f M/s, lookup %.2f M/s (half absent), insert+lookup "
      "%.2f M ops/s; id generation alone %.1f M/s; disk slots %llu; peak RSS %ld MiB%s\n",
      spilled ? "spilled" : "memory (fresh registry per 16384 ids)",
      static_cast<unsigned long long>(count), count / insert_time / 1e6,
      2 * count / lookup_time / 1e6, 3 * count / (insert_time + lookup_time) / 1e6,
      count / generate / 1e6, static_cast<unsigned long long>(slot_count), peak_rss_mib(),
      sink == 0 ? " " : "");
  return 0;
}
