# Written from pavix/db/pools/__init__.py by scripts/generate_stubs.py.
# Do not edit.

