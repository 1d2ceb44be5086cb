# Written from pavix/_output/__init__.py by scripts/generate_stubs.py.
# Do not edit.

