#!/usr/bin/env bash
# Fuzzes the public entry points under AddressSanitizer and UBSan for a number of minutes:
#   bash scripts/fuzz.sh <family|all> <minutes per family>
# A family is a driver fuzz/<family>.py; with "all" every family runs at once, one process
# each, or PAVIX_FUZZ_JOBS of them at a time (the rest start as earlier ones end). The sanitizer build is installed into build/fuzz-site (the .venv keeps the ordinary
# build). A crash is saved with the input that caused it under build/fuzz/, and the family
# goes on with fresh random inputs until its time is up. Exits non-zero on any finding.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
if (($# != 2)) || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: bash scripts/fuzz.sh <family|all> <whole minutes per family>" >&2
  exit 2
fi
family="$1"
minutes="$2"

if [[ "$family" == all ]]; then
  families=()
  for driver in fuzz/[a-z]*.py; do families+=("$(basename "$driver" .py)"); done
else
  [[ -f "fuzz/$family.py" ]] || { echo "fuzz.sh: no driver fuzz/$family.py" >&2; exit 2; }
  families=("$family")
fi

# The sanitizer build needs the clone's environment and its build tools, not a fresh install
# of the ordinary build: bootstrap only a clone that has none.
[[ -x .venv/bin/python ]] || bash scripts/bootstrap.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pavix-ccache}"
# Paths relative to the clone, as bootstrap.sh sets them: the sanitizer objects of any clone
# or worktree (a PAVIX_SANITIZE=1 test run's included) serve this build.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
export CCACHE_NOHASHDIR=1
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
site="$repo/build/fuzz-site"
.venv/bin/pip install -q --no-build-isolation --no-deps --upgrade --target "$site" \
  -Ccmake.define.PAVIX_SANITIZE=ON -Cbuild-dir=build/sanitize "$repo"

out="$repo/build/fuzz"
mkdir -p "$out"
export PYTHONPATH="$site"
export PYTHONMALLOC=malloc # without it ASan cannot see use-after-free of small objects
# A mutated pickle can ask the interpreter for an exabyte: that must be a MemoryError, not
# an abort of the whole run.
export ASAN_OPTIONS="detect_leaks=0:handle_abort=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
sanitizer_libs="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"

# Runs one family until its time is up, restarting the driver after each crash.
fuzz_family() {
  local name="$1" end=$((SECONDS + minutes * 60))
  local runs=0 findings=0 executions=0 rc done_now
  local log="$out/$name.log" run="$out/$name.run" last="$out/$name.last-input"
  # Each run's temporary files go into a folder of its own, removed after the run: a driver
  # that crashes cannot clean up after itself.
  local scratch="$out/$name.tmp"
  : >"$log"
  rm -f "$out/$name"-finding-*.txt
  while ((SECONDS < end)); do
    runs=$((runs + 1))
    rm -rf "$scratch"
    mkdir -p "$scratch"
    rm -f "$last"  # the input shown with a finding is this run's
    set +e
    TMPDIR="$scratch" PAVIX_FUZZ_LAST_INPUT="$last" LD_PRELOAD="$sanitizer_libs" .venv/bin/python \
      "fuzz/$name.py" --minutes "$(awk "BEGIN { print ($end - $SECONDS) / 60 }")" >"$run" 2>&1
    rc=$?
    set -e
    rm -rf "$scratch"
    cat "$run" >>"$log"
    # The count a driver printed last: "executions: N", "N executions" or "progress: N".
    done_now="$(grep -oE '^executions: [0-9]+|[0-9]+ executions|^progress: [0-9]+' "$run" |
      tail -1 | grep -oE '[0-9]+' || true)"
    executions=$((executions + ${done_now:-0}))
    if ((rc != 0)); then
      findings=$((findings + 1))
      # A driver that died before its first example wrote no input: the finding is kept all
      # the same, and the family goes on.
      { echo "exit status $rc"; echo "--- last input"
        cat "$last" 2>/dev/null || echo "(none: the driver ended before its first example)"; echo
        echo "--- output"; grep -v '^progress: ' "$run" || true; } >"$out/$name-finding-$findings.txt"
    fi
  done
  echo "fuzz.sh: $name: $executions executions in ${minutes} min ($runs runs), $findings findings" \
    | tee "$out/$name.summary"
  ((findings == 0))
}

jobs_at_once="${PAVIX_FUZZ_JOBS:-${#families[@]}}"
status=0
running=0
for name in "${families[@]}"; do
  if ((running >= jobs_at_once)); then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_family "$name" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
if ((status)); then
  echo "fuzz.sh: findings saved as build/fuzz/<family>-finding-<n>.txt" >&2
fi
exit "$status"
