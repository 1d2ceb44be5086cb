#!/usr/bin/env bash
# Builds pavix and runs every benchmark under bench/ (not part of CI).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/bootstrap.sh"
"$repo/.venv/bin/pip" install -q -r "$repo/bench/requirements.txt"
# The translation-memory benchmarks run against a throwaway PostgreSQL cluster.
source "$repo/scripts/test_postgres.sh"
trap pavix_pg_stop EXIT
pavix_pg_start
for script in "$repo"/bench/[!_]*.py; do # bench/_*.py are helpers
  echo "== $(basename "$script")"
  "$repo/.venv/bin/python" "$script"
done
# The C++ engine benchmarks, each beside its Python peer.
bash "$repo/bench/cpp/run.sh"
