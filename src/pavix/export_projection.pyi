# Written from pavix/export_projection.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, Data, StreamingStructure

__all__ = ["prepare_export_data", "prepare_export_document"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def prepare_export_data(data: Data, *, resolve_placeholders: bool) -> Data: ...
def prepare_export_document(
    document: Structure, *, resolve_placeholders: bool
) -> StreamingStructure: ...
