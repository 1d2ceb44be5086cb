"""gettext Plural-Forms values: the header reader and the form index of a count."""

import sys

from pavix.messages._bounded_cache import bounded_lru_cache
from pavix.pavixcore import gettext_plural as _engine
from pavix.pavixcore import records as _records

__all__ = ["GettextPluralError", "GettextPluralRule", "parse_gettext_plural_forms"]


class GettextPluralError(ValueError):
    """A Plural-Forms value that cannot be read, or an index it cannot give."""


_Expression = _engine._Expression
_Parser = _engine._Parser


def _expression_from_text(text):
    # Unpickling: the fully parenthesised text of a parsed tree reads back to the same tree.
    return _Parser(text, sys.maxsize).parse()


def _index(self, value):
    return _engine.plural_index(self._root, self.nplurals, value)


GettextPluralRule = _records.build(__name__, globals(), "GettextPluralRule", {"index": _index})


@bounded_lru_cache(256, _engine.MAX_CACHED_HEADER_LENGTH)
def _parse_gettext_plural_forms_cached(header, maximum_tokens):
    nplurals, expression, root = _engine.parse_plural_forms(header, maximum_tokens)
    return GettextPluralRule(nplurals, expression, root)


def parse_gettext_plural_forms(header, *, maximum_tokens=512):
    _records.expect(header, str, "str")
    _records.expect(maximum_tokens, int, "int")
    return _parse_gettext_plural_forms_cached(header, maximum_tokens)
