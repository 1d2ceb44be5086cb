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

if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi

out="build/fuzz-po"
mkdir -p "$out/corpus" "$out/findings"
sources=(
  fuzz/po_reader_fuzz.cpp
  cpp/nativeformat/format/po/*.cpp
  cpp/nativeformat/format/unit/*.cpp
  cpp/nativeformat/format/unit_ids/*.cpp
  cpp/nativeformat/format/placeholder/error.cpp
  cpp/common/src/text/*.cpp
  cpp/common/src/io/byte_source.cpp
  cpp/common/src/po/*.cpp
  cpp/common/src/errors.cpp
)
clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -Icpp/nativeformat/format -Icpp/common/include \
  -Icpp/common/src/text "${sources[@]}" -licuuc -o "$out/po_reader_fuzz"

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
