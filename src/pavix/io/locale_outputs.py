"""Outputs of one document per target locale: the locales the units carry are checked like
the listed ones before anything is written, and the files of a set are published together,
so a failure never leaves part of a set behind."""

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
