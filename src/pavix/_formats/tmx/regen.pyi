# Written from pavix/_formats/tmx/regen.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = []
