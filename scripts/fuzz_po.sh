#!/usr/bin/env bash
# Fuzzes the PO line and entry reader and the PO literal codec with libFuzzer under
# AddressSanitizer and UBSan. Not part of the test suite: run it by hand or in the
# background, e.g. `bash scripts/fuzz_po.sh 30` for thirty minutes.
# Usage: scripts/fuzz_po.sh [minutes, default 10] [extra libFuzzer flags...]
# Findings (crash-*, leak-*, timeout-*) are written to build/fuzz-po/findings/.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
minutes="${1:-10}"  # or "build" to build the target only
shift || true

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/apt-packages-fuzz.txt
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

out="build/fuzz-po"
mkdir -p "$out/corpus" "$out/findings"
# The format engine is built as the extension builds it (its own CMake target, so a new or
# moved source file needs no change here), by clang with coverage and the sanitizers.
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pavix-ccache}"
.venv/bin/cmake -S . -B "$out/engine" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" -DPAVIX_BUILD_EXTENSIONS=OFF \
  -DPAVIX_BUILD_CPP_TESTS=OFF >/dev/null
.venv/bin/cmake --build "$out/engine" --target nativeformat_engine
clang++ -std=c++20 $flags -fsanitize=fuzzer -Icpp/nativeformat/format -Icpp/common/include \
  fuzz/po_reader_fuzz.cpp "$out/engine/cpp/nativeformat/libnativeformat_engine.a" \
  "$out/engine/cpp/common/libpavix_common.a" $(pkg-config --libs icu-uc sqlite3) \
  -o "$out/po_reader_fuzz"

# Seeds: the hand-made ones and the real catalogues of the shared corpus.
cp -n fuzz/seeds/po/* "$out/corpus/" 2>/dev/null || true
corpus_root="$repo/../shared/corpus/po"
[[ -d "$corpus_root" ]] || corpus_root="$repo/../../shared/corpus/po"
if [[ -d "$corpus_root" ]]; then
  cp -n "$corpus_root"/*.po "$out/corpus/" 2>/dev/null || true
fi

[[ "$minutes" == build ]] && exit 0
exec "$out/po_reader_fuzz" "$out/corpus" -max_total_time=$((minutes * 60)) \
  -artifact_prefix="$out/findings/" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/po.dict -print_final_stats=1 "$@"
