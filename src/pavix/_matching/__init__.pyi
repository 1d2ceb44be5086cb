# Written from pavix/_matching/__init__.py by scripts/generate_stubs.py.
# Do not edit.

