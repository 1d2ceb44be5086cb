"""Language tags as tabular headers, file names and JSON member names use them.

``normalize_language_header`` decides whether a text is a language tag and gives its one
canonical form; ``parse_base_lang`` gives the base language of a locale. Every reader that
recognises or compares locales uses these two, so they all agree.
"""

from pavix.pavixcore import tabular as _native

__all__ = ["normalize_language_header", "parse_base_lang"]


def normalize_language_header(value: str) -> str:
    """The canonical tag of ``value`` ("EN_us" gives "en-US"), or "" when it is no tag."""
    return _native.normalize_language_header(value)


def parse_base_lang(locale: str) -> str:
    """The part of ``locale`` before its first "-" or "_", lower-cased ("en_US" gives "en")."""
    return locale.replace("_", "-").partition("-")[0].lower()
