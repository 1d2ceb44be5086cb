"""Re-exports ``pavix._formats.xliff.importing`` under its earlier path."""

from pavix._formats.xliff.importing import _build_xliff_structure as _build_xliff_structure
from pavix._formats.xliff.importing import _collapse_single_target as _collapse_single_target
from pavix._formats.xliff.importing import _import_with_reader as _import_with_reader
from pavix._formats.xliff.importing import _merge_xliff_identities as _merge_xliff_identities
from pavix._formats.xliff.importing import import_xliff as import_xliff
from pavix._formats.xliff.importing import import_xliff_async as import_xliff_async
from pavix._formats.xliff.importing import stream_xliff as stream_xliff

__all__ = [
    "_build_xliff_structure",
    "_collapse_single_target",
    "_merge_xliff_identities",
    "import_xliff",
    "import_xliff_async",
    "stream_xliff",
]
