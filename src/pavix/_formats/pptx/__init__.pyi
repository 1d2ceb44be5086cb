# Written from pavix/_formats/pptx/__init__.py by scripts/generate_stubs.py.
# Do not edit.

