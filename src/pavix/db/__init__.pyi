# Written from pavix/db/__init__.py by scripts/generate_stubs.py.
# Do not edit.

