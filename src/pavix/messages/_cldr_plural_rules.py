"""CLDR 48.2 cardinal and ordinal plural rules: locale key to (category, condition) pairs.

The tables are generated from one source file compiled into the core extension.
"""

from types import MappingProxyType

from pavix.pavixcore import cldr_plural_rules as _tables

CLDR_VERSION = _tables.CLDR_VERSION
CARDINAL_RULES = MappingProxyType(_tables.cardinal_rules())
ORDINAL_RULES = MappingProxyType(_tables.ordinal_rules())
