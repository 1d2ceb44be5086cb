# Written from pavix/parsers/interchange.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.native_gateway import NativeDocumentSnapshot as NativeDocumentSnapshot
from pavix._reading.native_gateway import NativeInterchangeItems as NativeInterchangeItems
from pavix._reading.native_gateway import NativePoReader as NativePoReader
from pavix._reading.native_gateway import NativeReader as NativeReader
from pavix._reading.native_gateway import NativeRecord as NativeRecord
from pavix._reading.native_gateway import attach_native_items as attach_native_items
from pavix._reading.native_gateway import convert_native_path as convert_native_path
from pavix._reading.native_gateway import iter_native_records as iter_native_records
from pavix._reading.native_gateway import native_backend_version as native_backend_version
from pavix._reading.native_gateway import open_native_po_reader as open_native_po_reader
from pavix._reading.native_gateway import open_native_reader as open_native_reader
from pavix._reading.native_gateway import try_native_base_export as try_native_base_export
from pavix._reading.native_gateway import try_native_base_po_export as try_native_base_po_export
from pavix._reading.native_gateway import (
    try_native_base_po_interchange_export as try_native_base_po_interchange_export,
)
from pavix._reading.native_gateway import (
    try_native_interchange_export as try_native_interchange_export,
)
from pavix._reading.native_gateway import try_native_materialize as try_native_materialize
from pavix._reading.native_gateway import try_native_po_materialize as try_native_po_materialize

__all__ = [
    "NativeDocumentSnapshot",
    "NativeInterchangeItems",
    "NativePoReader",
    "NativeReader",
    "NativeRecord",
    "attach_native_items",
    "convert_native_path",
    "iter_native_records",
    "native_backend_version",
    "open_native_po_reader",
    "open_native_reader",
    "try_native_base_export",
    "try_native_base_po_export",
    "try_native_base_po_interchange_export",
    "try_native_interchange_export",
    "try_native_materialize",
    "try_native_po_materialize",
]
