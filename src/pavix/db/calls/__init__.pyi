# Written from pavix/db/calls/__init__.py by scripts/generate_stubs.py.
# Do not edit.

