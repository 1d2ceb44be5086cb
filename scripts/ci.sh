#!/usr/bin/env bash
# The whole check, as CI runs it: the suite on the normal build, then again on the
# AddressSanitizer/UBSan build (with PYTHONMALLOC=malloc, so that use-after-free of small
# interpreter objects is seen). Both builds are cached by ccache outside the clone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/test.sh
PAVIX_SANITIZE=1 bash scripts/test.sh
