# Written from pavix/db/tables/__init__.py by scripts/generate_stubs.py.
# Do not edit.

