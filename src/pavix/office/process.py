"""The office worker slot.

This release has no worker client: every office operation is served by the built-in reader.
"""

from __future__ import annotations

__all__ = ["worker_available"]


def worker_available() -> bool:
    """Whether the office worker can serve a request; never, until the client exists."""
    return False
