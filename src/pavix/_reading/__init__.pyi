# Written from pavix/_reading/__init__.py by scripts/generate_stubs.py.
# Do not edit.

