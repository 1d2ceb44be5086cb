# Written from pavix/_formats/_shared/office/rewrite.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = []
