# Written from pavix/_model_doors.py by scripts/generate_stubs.py.
# Do not edit.

