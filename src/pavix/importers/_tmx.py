"""Re-exports ``pavix._formats.tmx.importing`` under its earlier path."""

from pavix._formats.tmx.importing import _build_tmx_structure as _build_tmx_structure
from pavix._formats.tmx.importing import _checked_reader as _checked_reader
from pavix._formats.tmx.importing import _import_with_reader as _import_with_reader
from pavix._formats.tmx.importing import _resolved_target_locale as _resolved_target_locale
from pavix._formats.tmx.importing import _stream_metadata as _stream_metadata
from pavix._formats.tmx.importing import _tmx_reader as _tmx_reader
from pavix._formats.tmx.importing import import_tmx as import_tmx
from pavix._formats.tmx.importing import import_tmx_async as import_tmx_async
from pavix._formats.tmx.importing import import_tmx_batches_async as import_tmx_batches_async
from pavix._formats.tmx.importing import import_tmx_parallel as import_tmx_parallel
from pavix._formats.tmx.importing import process_tmx_async as process_tmx_async
from pavix._formats.tmx.importing import stream_tmx as stream_tmx
from pavix._formats.tmx.importing import stream_tmx_parallel as stream_tmx_parallel

__all__ = [
    "_build_tmx_structure",
    "_resolved_target_locale",
    "import_tmx",
    "import_tmx_async",
    "import_tmx_batches_async",
    "import_tmx_parallel",
    "process_tmx_async",
    "stream_tmx",
    "stream_tmx_parallel",
]
