#!/usr/bin/env bash
# Fuzzes the XML tokenizer with libFuzzer under AddressSanitizer and UBSan (clang from
# Debian). Not part of CI: run by hand, e.g. `bash scripts/fuzz_xml.sh 1800` for 30 minutes.
# Seeds: the corpus TMX/XLIFF and the test documents; findings land in build/fuzz-xml/.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
out="$repo/build/fuzz-xml"
mkdir -p "$out/corpus" "$out/findings"
sources=("$repo"/cpp/xml/src/*.cpp "$repo"/cpp/common/src/errors.cpp
  "$repo"/cpp/common/src/text/*.cpp "$repo"/cpp/common/src/io/byte_source.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer \
  -I"$repo/cpp/xml/include" -I"$repo/cpp/common/include" \
  "$repo/tests/fuzz/xml_tokenizer_fuzz.cpp" "${sources[@]}" \
  $(pkg-config --cflags --libs icu-uc) -o "$out/xml_tokenizer_fuzz"
corpus="$(cd "$repo/.." && pwd)/shared/corpus"
[[ -d "$corpus" ]] || corpus="$repo/../../shared/corpus"
for f in "$corpus"/tmx/* "$corpus"/xliff/* "$repo"/tests/data/xml/*; do
  [[ -f "$f" ]] && head -c 65536 "$f" > "$out/corpus/seed-$(basename "$f")"
done
cd "$out/findings"
exec "$out/xml_tokenizer_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
  -print_final_stats=1 "$out/corpus"
