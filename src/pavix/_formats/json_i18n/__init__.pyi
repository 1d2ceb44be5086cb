# Written from pavix/_formats/json_i18n/__init__.py by scripts/generate_stubs.py.
# Do not edit.

