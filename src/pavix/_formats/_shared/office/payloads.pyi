# Written from pavix/_formats/_shared/office/payloads.py by scripts/generate_stubs.py.
# Do not edit.

