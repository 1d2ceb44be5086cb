# Written from pavix/_formats/tmx/__init__.py by scripts/generate_stubs.py.
# Do not edit.

