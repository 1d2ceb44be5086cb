# Written from pavix/_formats/_shared/__init__.py by scripts/generate_stubs.py.
# Do not edit.

