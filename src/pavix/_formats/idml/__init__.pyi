# Written from pavix/_formats/idml/__init__.py by scripts/generate_stubs.py.
# Do not edit.

