# Written from pavix/_formats/_shared/xml_root.py by scripts/generate_stubs.py.
# Do not edit.

__all__ = ["_peek_xml_root", "_validate_xml_root"]

def _peek_xml_root(data: bytes) -> str: ...
def _validate_xml_root(filepath: str, expected: str) -> None: ...
