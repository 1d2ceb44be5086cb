# Written from pavix/db/load/__init__.py by scripts/generate_stubs.py.
# Do not edit.

