#!/usr/bin/env bash
# Checks that Python code is as `ruff format` writes it and C++ code as clang-format writes it
# (with the repository's .clang-format).
#   bash scripts/check_format.sh        check (see PAVIX_FORMAT_CHECK below)
#   bash scripts/check_format.sh --fix  format the whole tree in place
# PAVIX_FORMAT_CHECK=enforce fails on any unformatted file; =report lists them and passes.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
mode="${PAVIX_FORMAT_CHECK:-enforce}"
ruff=.venv/bin/ruff
python_paths=(src tests bench demo fuzz scripts)
mapfile -t cpp_files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.hpp' '*.h' '*.cc')

if [[ "${1:-}" == --fix ]]; then
  "$ruff" format --quiet "${python_paths[@]}"
  clang-format -i "${cpp_files[@]}"
  exit 0
fi

unformatted=()
while IFS=: read -r file _; do
  [[ -n "$file" ]] && unformatted+=("$file")
done < <("$ruff" format --check --output-format concise "${python_paths[@]}" 2>/dev/null | grep ": unformatted:" || true)
for file in "${cpp_files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done

if ((${#unformatted[@]})); then
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  echo "check_format.sh: run 'bash scripts/check_format.sh --fix'" >&2
  [[ "$mode" == enforce ]] && exit 1
fi
exit 0
