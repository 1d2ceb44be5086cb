"""What a document does through the rest of the package: write, regenerate, and open a file
as a stream. The document model names these services and imports nothing that serves them:
the package root (``pavix/__init__.py``) holds the table of services, filled when the
package is imported, which the interpreter does before any module of the model runs."""

from __future__ import annotations

import sys

TYPE_CHECKING = False
if TYPE_CHECKING:  # annotations only: the model loads no typing module at run time
    from typing import Any


def service(name: str) -> Any:
    """What serves ``name`` (a module or class of the reading and writing side)."""
    return sys.modules["pavix"]._DOCUMENT_SERVICES[name]()
