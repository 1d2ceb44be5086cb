# Written from pavix/_formats/csv/__init__.py by scripts/generate_stubs.py.
# Do not edit.

