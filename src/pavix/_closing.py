"""Closing what a caller handed over: iterators, readers and streams that may have a close()."""

__all__ = ["close_iterator"]


def close_iterator(candidate: object) -> None:
    """Calls ``candidate.close()`` when it has one; its errors propagate."""
    close = getattr(candidate, "close", None)
    if close is not None:
        close()
