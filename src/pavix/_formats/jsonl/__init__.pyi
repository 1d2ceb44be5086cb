# Written from pavix/_formats/jsonl/__init__.py by scripts/generate_stubs.py.
# Do not edit.

