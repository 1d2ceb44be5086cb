#!/usr/bin/env bash
# Builds the C++ benchmarks (Release) and runs them beside their Python peers:
# the unit-id registry for 1M and 10M ids (memory mode and spilled) against a Python set of
# the same ids, interchange line lexing on a generated document, the PO reader's engine
# stages on the corpus catalogues (the public PoReader row is in bench/po_reader.py) and the
# placeholder projection of the corpus catalogues' units alone.
# PAVIX_BENCH_SMOKE=1 is the smoke pass: the benchmarks of the engine tests' build (where
# scripts/test.sh builds them), on tiny inputs, once.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$repo"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pavix-ccache}"
targets=(unit_id_registry_bench interchange_lexing_bench po_reader_engine_bench
  po_projection_engine_bench)
if [[ "${PAVIX_BENCH_SMOKE:-0}" == 1 ]]; then
  build="build/cpp-tests"
  .venv/bin/cmake -S . -B "$build" -G Ninja -DPAVIX_BUILD_EXTENSIONS=OFF \
    -DPAVIX_BUILD_CPP_TESTS=ON -DPAVIX_BUILD_BENCH=ON >/dev/null
  counts=(1000)
  megabytes=1
  repeat=1
else
  build="build/bench-cpp"
  .venv/bin/cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPAVIX_BUILD_EXTENSIONS=OFF -DPAVIX_BUILD_BENCH=ON >/dev/null
  counts=(1000000 10000000)
  megabytes=100
  repeat=20
fi
.venv/bin/cmake --build "$build" --target "${targets[@]}" >/dev/null
for count in "${counts[@]}"; do
  "$build/bench/cpp/unit_id_registry_bench" "$count" memory
  "$build/bench/cpp/unit_id_registry_bench" "$count" spilled
  .venv/bin/python bench/cpp/python_set_peer.py "$count"
done
"$build/bench/cpp/interchange_lexing_bench" "$megabytes"
corpus="$repo"
while [[ "$corpus" != / && ! -d "$corpus/shared/corpus/po" ]]; do corpus="$(dirname "$corpus")"; done
if [[ -d "$corpus/shared/corpus/po" ]]; then
  "$build/bench/cpp/po_reader_engine_bench" "$repeat" "$corpus"/shared/corpus/po/*.po
  "$build/bench/cpp/po_projection_engine_bench" "$repeat" "$corpus"/shared/corpus/po/*.po
fi
