# Written from pavix/_importing.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = ["import_module"]

def import_module(name: str): ...
