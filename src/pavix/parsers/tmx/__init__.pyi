# Written from pavix/parsers/tmx/__init__.py by scripts/generate_stubs.py.
# Do not edit.

