"""Importing the package from this tree's src/ (the compiled extensions, which the tree holds
only as C++ sources, from the installed package: build first with ``bash scripts/bootstrap.sh``),
for the scripts that write source from the source: an edited row or signature is seen at once,
without a reinstall."""

import importlib.util
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
PACKAGE = REPO / "src" / "pavix"


def use_source_tree():
    """Makes ``import pavix`` read this tree's src/; its compiled extensions are found in the
    installed package."""
    installed = importlib.util.find_spec("pavix")
    if installed is None:
        raise SystemExit("pavix is not installed: run bash scripts/bootstrap.sh first")
    loaded = sys.modules.get("pavix")
    if loaded is not None and Path(loaded.__file__).parent != PACKAGE:
        raise SystemExit(f"pavix was imported from {loaded.__file__}, not from {PACKAGE}")
    sys.path.insert(0, str(REPO / "src"))
    import pavix

    if Path(pavix.__file__).parent != PACKAGE:
        raise SystemExit(f"pavix is read from {pavix.__file__}, not from {PACKAGE}")
    for extensions in installed.submodule_search_locations or ():
        if Path(extensions) != PACKAGE and extensions not in pavix.__path__:
            pavix.__path__.append(extensions)
