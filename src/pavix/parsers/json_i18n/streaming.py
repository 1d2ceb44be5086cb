"""Re-exports ``pavix._formats.json_i18n.streaming`` under its public path."""

from pavix._formats.json_i18n.streaming import _MAX_JSON_DEPTH as _MAX_JSON_DEPTH
from pavix._formats.json_i18n.streaming import LocaleRoot as LocaleRoot
from pavix._formats.json_i18n.streaming import _expect_object_root as _expect_object_root
from pavix._formats.json_i18n.streaming import _iter_object as _iter_object
from pavix._formats.json_i18n.streaming import inspect_locale_roots as inspect_locale_roots
from pavix._formats.json_i18n.streaming import (
    iter_selected_root_leaves as iter_selected_root_leaves,
)
from pavix._formats.json_i18n.streaming import iter_string_leaves as iter_string_leaves

__all__ = ["LocaleRoot", "inspect_locale_roots", "iter_selected_root_leaves", "iter_string_leaves"]
