# Written from pavix/io/locale_outputs.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.locale_outputs import check_safe_locales as check_safe_locales
from pavix._formats._shared.locale_outputs import single_path_refusal as single_path_refusal
from pavix._formats._shared.locale_outputs import staged_locale_outputs as staged_locale_outputs
from pavix._formats._shared.locale_outputs import with_unit_locales as with_unit_locales

__all__ = [
    "check_safe_locales",
    "single_path_refusal",
    "staged_locale_outputs",
    "with_unit_locales",
]
