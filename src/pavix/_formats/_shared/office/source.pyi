# Written from pavix/_formats/_shared/office/source.py by scripts/generate_stubs.py.
# Do not edit.

