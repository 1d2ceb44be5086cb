#!/usr/bin/env bash
# Fuzzes the interchange text's line rules, statement parser, block bodies and file reader with libFuzzer
# under AddressSanitizer and UBSan. Not part of the test suite: run it by hand or in the
# background, e.g. `bash scripts/fuzz_interchange.sh 30` for thirty minutes.
# Usage: scripts/fuzz_interchange.sh [minutes, default 10, or "build"] [libFuzzer flags...]
# Findings (crash-*, leak-*, timeout-*, oom-*) are written to build/fuzz-interchange/findings/.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
minutes="${1:-10}"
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

out="${PAVIX_FUZZ_OUT:-build/fuzz-interchange}"
mkdir -p "$out/corpus" "$out/findings"
sources=(
  fuzz/interchange_lines_fuzz.cpp
  cpp/nativeformat/format/interchange/*.cpp
  cpp/nativeformat/format/unit_ids/*.cpp
  cpp/nativeformat/format/unit/*.cpp
  cpp/nativeformat/format/failure/*.cpp
  cpp/common/src/text/*.cpp
  cpp/common/src/io/*.cpp
  cpp/common/src/errors.cpp
)
clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -Icpp/nativeformat/format -Icpp/common/include -Icpp/common/src/text \
  "${sources[@]}" -licuuc -lsqlite3 -o "$out/interchange_lines_fuzz"

cp -n fuzz/seeds/interchange/* "$out/corpus/" 2>/dev/null || true
[[ "$minutes" == build ]] && exit 0
exec "$out/interchange_lines_fuzz" "$out/corpus" -max_total_time=$((minutes * 60)) \
  -artifact_prefix="$out/findings/" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/interchange.dict -print_final_stats=1 "$@"
