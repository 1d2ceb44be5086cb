#!/usr/bin/env bash
# Fuzzes the fragment tree and the TMX unit walk with libFuzzer under AddressSanitizer and
# UBSan. Not part of the test suite: run it by hand or in the background, e.g.
# `bash scripts/fuzz_tmx_unit.sh 30` for thirty minutes.
# Usage: scripts/fuzz_tmx_unit.sh [minutes, default 10] [extra libFuzzer flags...]
# Findings (crash-*, leak-*, timeout-*) are written to build/fuzz-tmx-unit/findings/.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
minutes="${1:-10}"  # or "build" to build the target only
shift || true

if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi

out="build/fuzz-tmx-unit"
mkdir -p "$out/corpus" "$out/findings"
sources=(
  fuzz/tmx_unit_fuzz.cpp
  cpp/xml/src/*.cpp
  cpp/units/inline_codes/*.cpp
  cpp/units/tmx/*.cpp
  cpp/units/accelerators/status_classifier.cpp
  cpp/common/src/text/*.cpp
  cpp/common/src/io/byte_source.cpp
  cpp/common/src/errors.cpp
)
clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -Icpp/xml/include -Icpp/common/include \
  -Icpp/units -Icpp/common/src/text "${sources[@]}" -licuuc -o "$out/tmx_unit_fuzz"

# Seeds: units cut from the TMX files of the shared corpus.
corpus_root="$repo/../shared/corpus/tmx"
[[ -d "$corpus_root" ]] || corpus_root="$repo/../../shared/corpus/tmx"
if [[ -d "$corpus_root" ]]; then
  python3 - "$corpus_root" "$out/corpus" <<'PY'
import pathlib, re, sys
source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
for path in source.glob("*.tmx"):
    text = path.read_text(encoding="utf-8")
    for n, unit in enumerate(re.findall(r"<tu[ >].*?</tu>", text, re.S)[:200]):
        (target / f"{path.stem}-{n}.xml").write_text(unit, encoding="utf-8")
PY
fi
printf '%s' '<tu tuid="a" creationdate="d" usagecount="3"><prop type="x-status">approved</prop><note>n</note><tuv xml:lang="en"><seg>a <bpt i="1">&lt;b&gt;<sub>s</sub></bpt>b<ept i="1"/><hi x="1">c<ph/></hi><it pos="end"/></seg></tuv><tuv xml:lang="de"><seg>x</seg></tuv></tu>' >"$out/corpus/seed-codes.xml"

[[ "$minutes" == build ]] && exit 0
exec "$out/tmx_unit_fuzz" "$out/corpus" -max_total_time=$((minutes * 60)) \
  -artifact_prefix="$out/findings/" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@"
