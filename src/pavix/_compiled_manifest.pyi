# Written from pavix/_compiled_manifest.py by scripts/generate_stubs.py.
# Do not edit.

EXPECTED_COMPILED_MODULES: tuple[str, ...]
