# Written from pavix/_formats/csv/regen.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = []
