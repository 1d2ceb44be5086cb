# Written from pavix/_writing/__init__.py by scripts/generate_stubs.py.
# Do not edit.

