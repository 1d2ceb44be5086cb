# Written from pavix/_formats/po/catalogue.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

def write_po_catalogue(
    document: Any, filepath: Any, output_format: str, resolve_placeholders: bool, cancellation: Any
) -> bool: ...
