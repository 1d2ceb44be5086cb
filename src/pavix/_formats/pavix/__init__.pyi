# Written from pavix/_formats/pavix/__init__.py by scripts/generate_stubs.py.
# Do not edit.

