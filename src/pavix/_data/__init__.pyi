# Written from pavix/_data/__init__.py by scripts/generate_stubs.py.
# Do not edit.

