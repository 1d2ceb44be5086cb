"""Re-exports ``pavix._formats.po.importing`` under its earlier path."""

from pavix._formats.po.importing import _native_format as _native_format
from pavix._formats.po.importing import _open_reader as _open_reader
from pavix._formats.po.importing import import_po as import_po
from pavix._formats.po.importing import import_po_async as import_po_async
from pavix._formats.po.importing import stream_po as stream_po

__all__ = ["import_po", "import_po_async", "stream_po"]
