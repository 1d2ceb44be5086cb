# Written from pavix/messages/gettext_plural.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any, Self, final

__all__ = ["GettextPluralError", "GettextPluralRule", "parse_gettext_plural_forms"]

class GettextPluralError(ValueError):
    pass

@final
class GettextPluralRule:
    nplurals: int
    expression: str
    _root: Any
    __match_args__ = ("nplurals", "expression", "_root")
    def __new__(cls, nplurals: int, expression: str, _root: Any) -> Self: ...
    def __hash__(self) -> int: ...
    def index(self, value): ...

def parse_gettext_plural_forms(header, *, maximum_tokens=512): ...
