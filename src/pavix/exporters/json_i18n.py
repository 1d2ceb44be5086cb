"""Re-exports ``pavix._formats.json_i18n.writer`` under its public path."""

from pavix._formats.json_i18n.writer import export_json_i18n as export_json_i18n
from pavix._formats.json_i18n.writer import export_json_i18n_async as export_json_i18n_async

__all__ = ["export_json_i18n", "export_json_i18n_async"]
