# Written from pavix/_formats/_shared/office/session.py by scripts/generate_stubs.py.
# Do not edit.

