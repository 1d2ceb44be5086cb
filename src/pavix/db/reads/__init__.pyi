# Written from pavix/db/reads/__init__.py by scripts/generate_stubs.py.
# Do not edit.

