# Written from pavix/exporters/json_i18n_regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.json_i18n.regen import regenerate_json_i18n as regenerate_json_i18n
from pavix._formats.json_i18n.regen import regenerate_json_i18n_async as regenerate_json_i18n_async

__all__ = ["regenerate_json_i18n", "regenerate_json_i18n_async"]
