# Written from pavix/_formats/xliff/regen.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = []
