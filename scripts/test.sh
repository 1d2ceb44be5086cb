#!/usr/bin/env bash
# The whole test suite: builds pavix, then runs the C++ engine tests and the pytest suite.
# PAVIX_SANITIZE=1 builds and runs everything under AddressSanitizer and UBSan.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
bash scripts/bootstrap.sh

.venv/bin/ruff check --quiet src tests bench demo fuzz scripts
bash scripts/check_format.sh
.venv/bin/python scripts/house_counts.py >/dev/null  # the counts script must keep running
.venv/bin/python scripts/error_route.py  # binding code raises through the one error route
.venv/bin/python scripts/literal_messages.py  # messages come from the error table
.venv/bin/python scripts/literal_python_messages.py  # and the Python shell's from its own
if [[ "${PAVIX_SANITIZE:-0}" != 1 ]]; then
  bash scripts/check_stubs.sh  # the sanitizer build imports only under its preloaded runtime
  # The functions written from the rows of pavix._operations must be what the rows give now.
  .venv/bin/python scripts/generate_operations.py --check
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pavix-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
export CCACHE_NOHASHDIR=1
cpp_build="build/cpp-tests"
sanitize=OFF
werror=ON  # a compiler warning fails the build, as in bootstrap.sh
if [[ "${PAVIX_SANITIZE:-0}" == 1 ]]; then
  sanitize=ON
  werror=OFF  # instrumented code can make the compiler warn about code that is sound
  cpp_build="build/cpp-tests-sanitize"
  # ASan's reports go to files of their own, read at the end: a test's captured stderr is
  # shown only when it fails, and lost with a process that dies. UBSan would go on after a
  # report (to stderr: beside ASan it takes no file), so it stops the process there, which
  # fails the test or its worker.
  sanitizer_reports="$(mktemp -d)"
  export ASAN_OPTIONS="detect_leaks=0:log_path=$sanitizer_reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  trap 'rm -rf "$sanitizer_reports"' EXIT
fi
# Any report of the sanitizers fails the run, whatever the tests said.
sanitizer_findings() {
  [[ -n "${sanitizer_reports:-}" ]] || return 0
  if compgen -G "$sanitizer_reports/*" >/dev/null; then
    cat "$sanitizer_reports"/* >&2
    echo "test: the sanitizers reported the errors above" >&2
    return 1
  fi
}
# The engine benchmarks are built beside the engine tests: the smoke pass runs them.
.venv/bin/cmake -S . -B "$cpp_build" -G Ninja -DPAVIX_BUILD_EXTENSIONS=OFF \
  -DPAVIX_BUILD_CPP_TESTS=ON -DPAVIX_BUILD_BENCH=ON -DPAVIX_SANITIZE="$sanitize" \
  -DPAVIX_WERROR="$werror" >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL, where set, bounds the compile jobs and the engine cases at once.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
.venv/bin/cmake --build "$cpp_build" --parallel "$jobs"
engine_status=0
.venv/bin/ctest --test-dir "$cpp_build" --output-on-failure --parallel "$jobs" || engine_status=$?
sanitizer_findings || engine_status=1
[[ "$engine_status" == 0 ]] || exit "$engine_status"

# The translation-memory tests run against a throwaway PostgreSQL cluster, removed on exit.
source scripts/test_postgres.sh
trap 'pavix_pg_stop; rm -rf "${sanitizer_reports:-}"' EXIT
pavix_pg_start
if [[ "$sanitize" == ON ]]; then
  export PYTHONPATH="$repo/build/sanitize-site"  # where bootstrap.sh put the sanitizer build
  export LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)"
  # The interpreter's own allocator hides use-after-free of small objects from ASan.
  export PYTHONMALLOC=malloc
  # A worker under ASan holds 2-3 GB (its quarantine and shadow memory) and the children of
  # the signal and fault tests as much again: one worker per 4 GB available, so that the
  # kernel's out-of-memory killer does not end a worker mid-test.
  available_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)"
  by_memory=$((available_kb / (4 * 1024 * 1024)))
  by_memory=$((by_memory < 1 ? 1 : by_memory))
  by_memory=$((by_memory < $(nproc) ? by_memory : $(nproc)))
  export PAVIX_TEST_WORKERS="${PAVIX_TEST_WORKERS:-$by_memory}"
fi
# Run from the tests folder so the installed package, not the source tree, is imported.
# The tests run on parallel workers (pytest-xdist): one per processor, or PAVIX_TEST_WORKERS
# (0 runs them in this process). Tests of one group (the parts of the installed catalogues)
# share a worker, so each part is prepared once.
cd tests
status=0
../.venv/bin/python -m pytest -q -p no:cacheprovider \
  -n "${PAVIX_TEST_WORKERS:-auto}" --dist loadgroup "$@" || status=$?
sanitizer_findings || status=1
exit "$status"
