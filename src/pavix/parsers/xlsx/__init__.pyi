# Written from pavix/parsers/xlsx/__init__.py by scripts/generate_stubs.py.
# Do not edit.

