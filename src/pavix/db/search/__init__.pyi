# Written from pavix/db/search/__init__.py by scripts/generate_stubs.py.
# Do not edit.

