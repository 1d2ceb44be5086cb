# Written from pavix/_closing.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = ["close_iterator"]

def close_iterator(candidate: object) -> None: ...
