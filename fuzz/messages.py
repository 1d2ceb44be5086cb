"""Fuzzes the public entry points of pavix.messages with hostile inputs.

    python fuzz/messages.py --minutes N

Plural categories, gettext headers and Plural-Forms rules, message parsing and formatting
are driven with hostile texts (long runs, lone surrogates, every white space), numbers of
every kind and size, subclasses whose hooks change or free what the native side is
reading, node records left half made by ``__new__`` and ``__setstate__`` or by pickles that
name only pavix classes, and decimal contexts that report absurd bounds. Run it under the
sanitizer build with PYTHONMALLOC=malloc. Only SystemError and failed invariants
(AssertionError) are findings here; a crash is one by itself. Before each example the input
is written to $PAVIX_FUZZ_LAST_INPUT, so a crash can be traced to it. The output ends with
"executions: N in S s" and "findings: N"; "progress: N" lines mark the way.
"""

import copy
import decimal
import pickle
import sys
from decimal import Decimal

from _driver import run
from _hostile import HookStr, hooks
from hypothesis import strategies as st

from pavix.messages import (
    ArgumentNode,
    DecimalQuantity,
    MessageOption,
    MessageParser,
    PluralType,
    PoundNode,
    SelectNode,
    SelectorKind,
    TextNode,
    format_message,
    gettext_category_indexes,
    gettext_plural_forms,
    parse_gettext_plural_forms,
    parse_message,
    plural_category,
)
from pavix.messages import plural_rules as _plural_rules

# ---- hostile values ------------------------------------------------------------------------
# Numbers here hook repr() and str(), which formatting consults; the shared ones hook hashing
# and __index__ instead.


class HookDecimal(Decimal):
    def __str__(self):
        hooks.fire()
        return Decimal.__str__(self)


class HookInt(int):
    def __repr__(self):
        hooks.fire()
        return int.__repr__(self)

    def __str__(self):
        hooks.fire()
        return int.__str__(self)


class HookFloat(float):
    def __repr__(self):
        hooks.fire()
        return float.__repr__(self)


class Arguments(dict):
    """A mapping whose lookups run the installed action first."""

    def __getitem__(self, key):
        hooks.fire()
        return dict.__getitem__(self, key)


class OddMeta(type):
    """A class whose __qualname__ is no str, for the type names in error messages."""

    def __getattribute__(cls, name):
        if name == "__qualname__":
            return bytearray(b"\xff" * 64)
        return super().__getattribute__(name)


class OddName(metaclass=OddMeta):
    pass


class AbsurdContext(decimal.Context):
    """A context that reports bounds no real context can hold."""

    @property
    def prec(self):
        return 10**30

    @property
    def Emax(self):  # noqa: N802 - the interpreter's attribute name
        return 10**30

    @property
    def Emin(self):  # noqa: N802
        return -(10**30)


SPACES = ["\t", "\n", "\x0b", "\x1c", " ", "\x85", "\xa0", "\u2028", "\u3000", "\u200b"]
TEXT_PIECES = [
    "{",
    "}",
    "'",
    "''",
    "#",
    ",",
    "n",
    "x",
    " plural",
    " select",
    " selectordinal",
    " offset:",
    "one",
    "other",
    "=1",
    "=0",
    "1",
    "-",
    ".",
    "E",
    "e+9999",
    "NaN",
    "Infinity",
    "sNaN",
    "_",
    "٣",
    "\ud800",
    "\U0001f600",
    ";",
    "=",
    "nplurals",
    "plural",
    "!",
    "?",
    ":",
    "(",
    ")",
    "%",
    "&&",
    "||",
    "<=",
    "9" * 25,
    *SPACES,
]

texts = st.lists(st.sampled_from(TEXT_PIECES), max_size=40).map("".join) | st.text(max_size=60)
long_texts = st.tuples(st.sampled_from(TEXT_PIECES), st.integers(1, 200_000)).map(
    lambda t: t[0] * t[1]
)
any_texts = texts | long_texts | texts.map(HookStr)

boundary_ints = st.sampled_from(
    [0, 1, 2, 11, 2**63 - 1, 2**63, 2**63 + 1, 2**64 - 1, 2**64, 2 * 10**19, 10**30, -1]
)
integers = st.integers() | boundary_ints | st.integers().map(HookInt) | st.just(True)
numbers = (
    integers
    | st.floats()
    | st.floats().map(HookFloat)
    | st.decimals()
    | st.decimals(allow_nan=False).map(HookDecimal)
    | texts
    | st.sampled_from(["1e999999999", "1E-999999999", "1" + "0" * 5000, " 1.50 ", "-0", "1_0"])
)
locales = (
    st.sampled_from(["en", "ru", "pt_BR", "fr", "ar", "cy", "ja", "", "xx", "EN-us"]) | any_texts
)
odd_objects = st.sampled_from([None, [1], (), b"x", object(), OddName(), 1.5, Decimal("NaN")])
plural_types = st.sampled_from(list(PluralType)) | odd_objects | texts

# ---- node records ------------------------------------------------------------------------


def blank(cls, state):
    """A record made as unpickling makes it: __new__, then whatever state is given."""
    node = cls.__new__(cls)
    try:
        node.__setstate__(state)
    except Exception:
        pass
    return node


kinds = st.sampled_from(list(SelectorKind)) | odd_objects
offsets = st.decimals() | st.decimals(allow_nan=False).map(HookDecimal) | st.just(Decimal(0))


def messages(depth=3):
    leaves = st.one_of(
        texts.map(TextNode),
        st.tuples(texts, st.none() | texts, st.none() | texts).map(lambda t: ArgumentNode(*t)),
        st.just(PoundNode()),
        st.builds(
            blank,
            st.sampled_from([TextNode, ArgumentNode, SelectNode, MessageOption]),
            st.dictionaries(
                st.sampled_from(
                    ["name", "value", "kind", "offset", "options", "selector", "message"]
                ),
                texts,
                max_size=2,
            ),
        ),
        odd_objects,
    )
    if depth == 0:
        return st.lists(leaves, max_size=4).map(tuple)
    inner = messages(depth - 1)
    option = st.tuples(st.sampled_from(["one", "other", "=1", "few"]) | texts, inner)
    select = st.builds(
        lambda name, kind, offset, opts: safe(
            SelectNode, name, kind, offset, tuple(safe(MessageOption, *o) for o in opts)
        ),
        texts,
        kinds,
        offsets,
        st.lists(option, max_size=3),
    )
    return st.lists(leaves | select, max_size=4).map(tuple)


def safe(cls, *args):
    try:
        return cls(*args)
    except Exception:
        return blank(cls, {})


PICKLE_OF_BLANK_ARGUMENT = (
    b"\x80\x02cpavix.messages.message_format\nArgumentNode\n)\x81}X\x04\x00\x00\x00nameX"
    b"\x01\x00\x00\x00xsb."
)


def mutated_pickle(data, position, byte):
    data = bytearray(data)
    data[position % len(data)] = byte
    return bytes(data)


# ---- properties ----------------------------------------------------------------------------


def fuzz_plural_category(locale, value, plural_type):
    plural_category(locale, value, plural_type)


def fuzz_quantity(value, letter):
    quantity = DecimalQuantity.from_value(value)
    quantity.operand(letter)
    hash(quantity)
    pickle.loads(pickle.dumps(quantity))


def fuzz_gettext_headers(locale):
    header = gettext_plural_forms(locale)
    rule = parse_gettext_plural_forms(header)
    indexes = gettext_category_indexes(locale)
    assert rule.nplurals == len(indexes)


def fuzz_private_helpers(locale, pairs, condition):
    _plural_rules._gettext_categories(locale, pairs)
    _plural_rules._parse_rule(condition)
    _plural_rules._parse_relation(condition)
    _plural_rules._locale_rules(locale, PluralType.CARDINAL)


def fuzz_plural_forms(header, maximum_tokens, counts):
    rule = parse_gettext_plural_forms(header, maximum_tokens=maximum_tokens)
    copied = pickle.loads(pickle.dumps(rule))
    assert copied == rule and hash(copied) == hash(rule)
    for count in counts:
        try:
            expected = rule.index(count)
        except ValueError as error:
            expected = error.args
        try:
            found = copied.index(count)
        except ValueError as error:
            found = error.args
        assert found == expected


def fuzz_parse_message(pattern, nesting, length):
    message = parse_message(pattern, maximum_nesting=nesting, maximum_length=length)
    assert parse_message(pattern, maximum_nesting=nesting, maximum_length=length) == message
    hash(message)
    assert pickle.loads(pickle.dumps(message)) == message


CURSOR_STEPS = {
    "peek": lambda parser: parser._peek(),
    "skip_space": lambda parser: parser._skip_space(),
    "expect": lambda parser: parser._expect("{"),
    "read_until": lambda parser: parser._read_until(",}"),
    "read_until_space_or": lambda parser: parser._read_until_space_or("{"),
    "read_balanced_style": lambda parser: parser._read_balanced_style(),
    "parse_apostrophe": lambda parser: parser._parse_apostrophe(True),
}


def fuzz_parser_cursor(pattern, steps):
    parser = MessageParser(pattern)
    for step in steps:
        try:
            CURSOR_STEPS[step](parser)
        except ValueError:
            pass
    parser.parse()


def fuzz_format_pattern(pattern, values, locale, context):
    arguments = Arguments(values)
    hooks.actions.append(lambda: arguments.clear())
    with decimal.localcontext(context):
        format_message(pattern, arguments, locale=locale)


def fuzz_format_nodes(message, values, locale):
    arguments = Arguments(values)
    # The hook frees the nodes being read: their fields are replaced while the reader runs.
    for node in message:
        if isinstance(node, SelectNode):
            hooks.actions.append(lambda node=node: node.__setstate__({"options": ()}))
            for option in node.options:
                if isinstance(option, MessageOption):
                    hooks.actions.append(lambda o=option: o.__setstate__({"message": ()}))
    format_message(message, arguments, locale=locale)
    copy.deepcopy(message)


def fuzz_pickles(position, byte, values):
    node = pickle.loads(mutated_pickle(PICKLE_OF_BLANK_ARGUMENT, position, byte))
    format_message((node,), values, locale="en")


def fuzz_absurd_context(number, offset):
    decimal.setcontext(AbsurdContext())
    try:
        pattern = "{n, plural, offset:" + offset + " other {#}}"
        format_message(pattern, {"n": number}, locale="en")
    finally:
        decimal.setcontext(decimal.Context())


contexts = st.builds(
    decimal.Context,
    prec=st.integers(1, 60) | st.just(decimal.MAX_PREC),
    rounding=st.sampled_from([decimal.ROUND_HALF_EVEN, decimal.ROUND_FLOOR, decimal.ROUND_05UP]),
    Emin=st.integers(-(10**6), 0) | st.just(decimal.MIN_EMIN),
    Emax=st.integers(0, 10**6) | st.just(decimal.MAX_EMAX),
    clamp=st.integers(0, 1),
    traps=st.sampled_from([[], [decimal.Inexact], [decimal.Rounded, decimal.Overflow]]),
)
patterns = texts | st.sampled_from(
    [
        "{n, plural, offset:1 =1 {one} one {# one} other {# others}}",
        "{n, selectordinal, one {#st} two {#nd} few {#rd} other {#th}}",
        "{g, select, a {{n, plural, other {#}}} other {x}}",
        "{n}{g}{x}",
    ]
)
values = st.dictionaries(st.sampled_from(["n", "g", "x", HookStr("n")]), numbers | odd_objects)
headers = texts | st.sampled_from(
    [
        "nplurals=2; plural=n != 1;" + " " * 50_000 + "x",
        "nplurals=2" + ";plural=n" * 20_000,
        "nplurals=1; plural=" + "!" * 999 + "n;",
        "nplurals=3; plural=" + "(" * 600 + "n" + ")" * 600,
        "nplurals=2; plural=(n > 1)",
    ]
)

PROPERTIES = {
    "plural_category": ((locales, numbers, plural_types), fuzz_plural_category),
    "quantity": ((numbers, st.sampled_from(list("nivwftce")) | texts), fuzz_quantity),
    "gettext_headers": ((locales,), fuzz_gettext_headers),
    "private_helpers": (
        (locales, st.lists(st.tuples(texts) | st.tuples(texts, texts) | odd_objects), texts),
        fuzz_private_helpers,
    ),
    "plural_forms": (
        (headers, st.integers(-5, 10**9), st.lists(integers, max_size=4)),
        fuzz_plural_forms,
    ),
    "parse_message": (
        (patterns | long_texts, st.integers(-1, 2000), st.integers(-1, 2_000_000)),
        fuzz_parse_message,
    ),
    "parser_cursor": (
        (patterns, st.lists(st.sampled_from(sorted(CURSOR_STEPS)), max_size=5)),
        fuzz_parser_cursor,
    ),
    "format_pattern": ((patterns, values, locales, contexts), fuzz_format_pattern),
    "format_nodes": ((messages(), values, locales), fuzz_format_nodes),
    "pickles": ((st.integers(0, 200), st.integers(0, 255), values), fuzz_pickles),
    "absurd_context": (
        (
            st.integers() | st.decimals(allow_nan=False),
            st.sampled_from(["0", "1", "-1E+99", "1E-99"]),
        ),
        fuzz_absurd_context,
    ),
}

if __name__ == "__main__":
    sys.exit(
        run(
            PROPERTIES,
            description=__doc__.splitlines()[0],
            # An example's actions must not fire in the next one; the list is rebound by
            # Hooks.fire, so look it up each time.
            between_examples=lambda: hooks.actions.clear(),
        )
    )
