"""Language and country codes: `Language` and `Locale`, codes as names, English names as values.

Both tables come from the core extension, the single source of the definitions. A language
definition that repeats an earlier value becomes an alias of the earlier member.
"""

from pavix.compat import StrEnum
from pavix.pavixcore import lang_codes as _tables

Language = StrEnum("Language", _tables.language_definitions(), module=__name__, qualname="Language")
Language.__doc__ = "Language codes (member names) and English language names (values)."

Locale = StrEnum("Locale", _tables.country_definitions(), module=__name__, qualname="Locale")
Locale.__doc__ = "ISO 3166-1 alpha-2 country codes (member names) and English country names."

del _tables
