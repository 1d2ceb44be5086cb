# Written from pavix/parsers/csv/__init__.py by scripts/generate_stubs.py.
# Do not edit.

