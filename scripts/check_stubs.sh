#!/usr/bin/env bash
# Checks the checked-in .pyi stubs: they must be what scripts/generate_stubs.py writes from the
# source tree, and mypy's stubtest must find them true to the installed package at run time.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python="$repo/.venv/bin/python"
mkdir -p "$repo/build/stubtest"
# Outside the source tree, so stubtest imports the installed package (the stub writer imports
# the source tree itself).
cd "$repo/build/stubtest"
"$python" "$repo/scripts/generate_stubs.py" --check
# The second allowlist, written by the generator, names the compiled functions the package
# exposes directly: stubtest cannot read their signatures.
"$python" "$repo/scripts/stubtest_forwarders.py" pavix --allowlist "$repo/scripts/stubtest-allowlist.txt" \
  --allowlist "$repo/build/stubtest/compiled-allowlist.txt" \
  --mypy-config-file "$repo/pyproject.toml"
