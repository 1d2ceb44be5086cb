#!/usr/bin/env bash
# Installs what the build needs (Debian packages, a virtual environment with the Python
# tools) and builds and installs pavix into that environment. Running it again only
# rebuilds what changed: ccache keeps compiled objects outside the clone.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/apt-packages.txt
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

venv="$repo/.venv"
if [[ ! -x "$venv/bin/python" ]]; then
  python3 -m venv "$venv"
fi
stamp="$venv/.requirements.sha256"
want="$(sha256sum requirements-dev.txt | cut -d' ' -f1)"
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$want" ]]; then
  "$venv/bin/pip" install -q --upgrade pip
  "$venv/bin/pip" install -q -r requirements-dev.txt
  echo "$want" > "$stamp"
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/pavix-ccache}"
# Paths relative to the clone, so that every clone and worktree shares the cached objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
export CCACHE_NOHASHDIR=1
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# Development keeps the debug information that a user's `pip install .` strips.
build_args=(-Cinstall.strip=false)
if [[ "${PAVIX_SANITIZE:-0}" == 1 ]]; then
  # The sanitizer build goes to a folder of its own, put on PYTHONPATH by scripts/test.sh:
  # the .venv keeps the ordinary build, which imports without the preloaded runtime.
  build_args+=(-Ccmake.define.PAVIX_SANITIZE=ON -Cbuild-dir=build/sanitize
    --upgrade --target "$repo/build/sanitize-site")
else
  build_args+=("-Cbuild-dir=build/{wheel_tag}")
  # Warnings fail the development and CI build, not a user's (the sanitizers' instrumentation
  # can make the compiler warn about code that is sound).
  build_args+=(-Ccmake.define.PAVIX_WERROR=ON)
fi
# The build's own output goes to a log; what is shown is its progress, a line each time another
# tenth of the compile steps is done (a rebuild with nothing to compile shows none). On a
# failure the end of the log is shown.
mkdir -p "$repo/build"
log="$repo/build/bootstrap.log"
echo "bootstrap: building pavix (log: build/bootstrap.log)"
if ! "$venv/bin/pip" install -v --no-build-isolation --no-deps "${build_args[@]}" "$repo" 2>&1 |
  tee "$log" |
  awk 'match($0, /\[[0-9]+\/[0-9]+\]/) {
         split(substr($0, RSTART + 1, RLENGTH - 2), step, "/")
         tenth = int(10 * step[1] / step[2])
         if (tenth > shown) { shown = tenth; print "bootstrap: build step " step[1] " of " step[2]; fflush() }
       }'; then
  tail -n 40 "$log" >&2
  echo "bootstrap: the build failed; its whole output is in build/bootstrap.log" >&2
  exit 1
fi
