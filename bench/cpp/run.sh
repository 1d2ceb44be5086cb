#!/usr/bin/env bash
# Builds the C++ benchmarks (Release) and runs them beside their Python peers:
# the unit-id registry for 1M and 10M ids (memory mode and spilled) against a Python set of
# the same ids, interchange line lexing on a generated document, and the PO reader's engine
# stages on the corpus catalogues (the public PoReader row is in bench/po_reader.py).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$repo"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pavix-ccache}"
build="build/bench-cpp"
.venv/bin/cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAVIX_BUILD_EXTENSIONS=OFF \
  -DPAVIX_BUILD_BENCH=ON >/dev/null
.venv/bin/cmake --build "$build" --target unit_id_registry_bench interchange_lexing_bench \
  po_reader_engine_bench >/dev/null
for count in 1000000 10000000; do
  "$build/bench/cpp/unit_id_registry_bench" "$count" memory
  "$build/bench/cpp/unit_id_registry_bench" "$count" spilled
  .venv/bin/python bench/cpp/python_set_peer.py "$count"
done
"$build/bench/cpp/interchange_lexing_bench" 100
corpus="$repo"
while [[ "$corpus" != / && ! -d "$corpus/shared/corpus/po" ]]; do corpus="$(dirname "$corpus")"; done
if [[ -d "$corpus/shared/corpus/po" ]]; then
  "$build/bench/cpp/po_reader_engine_bench" 20 "$corpus"/shared/corpus/po/*.po
fi
