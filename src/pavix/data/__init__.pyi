# Written from pavix/data/__init__.py by scripts/generate_stubs.py.
# Do not edit.

