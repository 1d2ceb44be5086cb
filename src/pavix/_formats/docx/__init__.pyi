# Written from pavix/_formats/docx/__init__.py by scripts/generate_stubs.py.
# Do not edit.

