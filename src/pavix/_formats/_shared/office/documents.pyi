# Written from pavix/_formats/_shared/office/documents.py by scripts/generate_stubs.py.
# Do not edit.

