# Written from pavix/_public_home.py by scripts/generate_stubs.py.
# Do not edit.

def public_home(module: str, *objects: type | object) -> None: ...
