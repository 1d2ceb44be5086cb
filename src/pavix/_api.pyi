# Written from pavix/_api.py by scripts/generate_stubs.py.
# Do not edit.

PUBLIC_NAMES: list

SERVED_NAMES: frozenset

def get_attribute(name): ...
def public_dir(): ...
