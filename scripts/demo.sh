#!/usr/bin/env bash
# The main job: builds pavix and runs the demo.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$repo/scripts/bootstrap.sh"
exec "$repo/.venv/bin/python" "$repo/demo/demo.py" "$@"
