# Written from pavix/exporters/idml.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.idml.writer import export_idml as export_idml
from pavix._formats.idml.writer import export_idml_async as export_idml_async

__all__ = ["export_idml", "export_idml_async"]
