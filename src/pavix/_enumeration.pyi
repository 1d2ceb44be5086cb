# Written from pavix/_enumeration.py by scripts/generate_stubs.py.
# Do not edit.

def enumeration(base): ...
