# Written from pavix/_types/__init__.py by scripts/generate_stubs.py.
# Do not edit.

