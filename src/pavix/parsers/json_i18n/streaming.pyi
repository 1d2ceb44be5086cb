# Written from pavix/parsers/json_i18n/streaming.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.json_i18n.streaming import LocaleRoot as LocaleRoot
from pavix._formats.json_i18n.streaming import inspect_locale_roots as inspect_locale_roots
from pavix._formats.json_i18n.streaming import (
    iter_selected_root_leaves as iter_selected_root_leaves,
)
from pavix._formats.json_i18n.streaming import iter_string_leaves as iter_string_leaves

__all__ = ["LocaleRoot", "inspect_locale_roots", "iter_selected_root_leaves", "iter_string_leaves"]
