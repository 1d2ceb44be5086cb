# Written from pavix/_coroutines/__init__.py by scripts/generate_stubs.py.
# Do not edit.

