# Written from pavix/_formats/xliff/__init__.py by scripts/generate_stubs.py.
# Do not edit.

