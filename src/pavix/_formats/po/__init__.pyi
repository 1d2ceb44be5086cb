# Written from pavix/_formats/po/__init__.py by scripts/generate_stubs.py.
# Do not edit.

