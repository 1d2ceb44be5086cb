# Written from pavix/_formats/html/__init__.py by scripts/generate_stubs.py.
# Do not edit.

