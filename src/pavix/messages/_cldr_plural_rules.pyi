# Written from pavix/messages/_cldr_plural_rules.py by scripts/generate_stubs.py.
# Do not edit.

from types import MappingProxyType

CLDR_VERSION: str

CARDINAL_RULES: MappingProxyType

ORDINAL_RULES: MappingProxyType
