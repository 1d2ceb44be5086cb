# Written from pavix/exporters/xliff.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.xliff.writer import export_xliff as export_xliff
from pavix._formats.xliff.writer import export_xliff_async as export_xliff_async
from pavix._formats.xliff.writer import export_xliff_from_json as export_xliff_from_json
from pavix._formats.xliff.writer import export_xliff_from_json_async as export_xliff_from_json_async
from pavix._formats.xliff.writer import export_xliff_targets as export_xliff_targets
from pavix._formats.xliff.writer import export_xliff_targets_async as export_xliff_targets_async

__all__ = [
    "export_xliff",
    "export_xliff_async",
    "export_xliff_from_json",
    "export_xliff_from_json_async",
    "export_xliff_targets",
    "export_xliff_targets_async",
]
