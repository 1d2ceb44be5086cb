# Written from pavix/exporters/json_i18n.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.json_i18n.writer import export_json_i18n as export_json_i18n
from pavix._formats.json_i18n.writer import export_json_i18n_async as export_json_i18n_async

__all__ = ["export_json_i18n", "export_json_i18n_async"]
