"""Where the shared corpus of real-world translation files is (po/, tmx/, xliff/).

The corpus sits beside the repository as ``../shared/corpus``; a worktree placed deeper
finds it by looking upwards. ``PAVIX_CORPUS`` names another place.
"""

import os
from pathlib import Path

ENVIRONMENT_VARIABLE = "PAVIX_CORPUS"


def corpus_dir(start: Path | None = None) -> Path:
    """The corpus folder; FileNotFoundError when there is none."""
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        path = Path(named)
        if not path.is_dir():
            raise FileNotFoundError(f"{ENVIRONMENT_VARIABLE} names no folder: {path}")
        return path
    here = (start or Path(__file__)).resolve()
    for folder in here.parents:
        candidate = folder / "shared" / "corpus"
        if candidate.is_dir():
            return candidate
    raise FileNotFoundError(
        f"no shared/corpus folder above {here}; set {ENVIRONMENT_VARIABLE} to the corpus"
    )
