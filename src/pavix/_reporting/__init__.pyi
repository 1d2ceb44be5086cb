# Written from pavix/_reporting/__init__.py by scripts/generate_stubs.py.
# Do not edit.

