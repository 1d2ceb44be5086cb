import dataclasses
import decimal
import pickle
from decimal import Decimal

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from pavix.messages import message_format
from pavix.messages.message_format import (
    ArgumentNode,
    MessageFormatError,
    MessageOption,
    MessageParser,
    PoundNode,
    SelectNode,
    SelectorKind,
    TextNode,
    format_message,
    parse_message,
)

T = TextNode
A = ArgumentNode


def choice(name, kind, *options, offset=0):
    opts = tuple(MessageOption(selector, message) for selector, message in options)
    return SelectNode(name, SelectorKind(kind), Decimal(offset), opts)


# ---- parsing -----------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("pattern", "expected"),
    [
        ("", ()),
        ("plain text", (T("plain text"),)),
        ("{ name }", (A("name"),)),
        ("{first name}", (A("first name"),)),
        ("{n, number, integer}", (A("n", "number", "integer"),)),
        ("{x,}", (A("x", ""),)),
        ("{x, select}", (A("x", "select"),)),
        ("{x, Plural, one {a} other {b}}", (A("x", "Plural", "one {a} other {b}"),)),
        ("{d, date, {yyyy} x}", (A("d", "date", "{yyyy} x"),)),
        ("a{b}c", (T("a"), A("b"), T("c"))),
        ("I''m", (T("I'm"),)),
        ("It's", (T("It's"),)),
        ("don't", (T("don't"),)),
        ("'{name}'", (T("{name}"),)),
        ("a'{b", (T("a{b"),)),
        ("'{it''s}' x", (T("{it's} x"),)),
        ("'#'", (T("'#'"),)),
        ("# {n, select, other {#}}", (T("# "), choice("n", "select", ("other", (T("#"),))))),
        (
            "{n, plural, one {#} other {'#' and #}}",
            (
                choice(
                    "n", "plural", ("one", (PoundNode(),)), ("other", (T("# and "), PoundNode()))
                ),
            ),
        ),
        (
            "{n, plural, offset:1 one {#} other {# more}}",
            (
                choice(
                    "n",
                    "plural",
                    ("one", (PoundNode(),)),
                    ("other", (PoundNode(), T(" more"))),
                    offset=1,
                ),
            ),
        ),
        (
            "{n,plural,offset:\t2.50\none{a}other{b}}",
            (
                choice(
                    "n", "plural", ("one", (T("a"),)), ("other", (T("b"),)), offset=Decimal("2.50")
                ),
            ),
        ),
        (
            "{n, selectordinal, =1 {a} other {b} other {c}}",
            (
                choice(
                    "n",
                    "selectordinal",
                    ("=1", (T("a"),)),
                    ("other", (T("b"),)),
                    ("other", (T("c"),)),
                ),
            ),
        ),
        (
            "{g, select, f {x {n, plural, other {#}} y} other { }}",
            (
                choice(
                    "g",
                    "select",
                    ("f", (T("x "), choice("n", "plural", ("other", (PoundNode(),))), T(" y"))),
                    ("other", (T(" "),)),
                ),
            ),
        ),
        ("{\u3000n\u2003}", (A("n"),)),
    ],
)
def test_parse_message(pattern, expected):
    assert parse_message(pattern) == expected


@pytest.mark.parametrize(
    ("pattern", "message"),
    [
        ("}", "Unmatched closing brace at character 0"),
        ("ab}", "Unmatched closing brace at character 2"),
        ("\U0001f600}", "Unmatched closing brace at character 1"),
        ("{}", "Empty argument name at character 1"),
        ("{ ,x}", "Empty argument name at character 2"),
        ("{", "Unterminated argument"),
        ("{name", "Unterminated argument"),
        ("{n, number", "Unterminated argument"),
        ("{n, number, {a}", "Unterminated argument style"),
        ("{n, plural, one {x}}", "plural argument 'n' requires an 'other' option"),
        ("{it's, select, a {x}}", "select argument \"it's\" requires an 'other' option"),
        ("{n, plural, other {x", "Expected '}' at character 20"),
        ("{n, select, offset:1 other {x}}", "Expected '{' at character 21"),
        ("{n, plural, other x}", "Expected '{' at character 18"),
        ("{n, plural, offset: {x}}", "Expected token at character 20"),
        ("{n, plural, offset:", "Expected token at character 19"),
        ("{n, plural, ", "Expected token at character 12"),
        ("{n, plural, offset:one other {x}}", "Invalid plural offset 'one'"),
        ("{n, plural, offset:1.2.3 other {x}}", "Invalid plural offset '1.2.3'"),
        ("{n, plural other {x}}", "Unmatched closing brace at character 20"),
    ],
)
def test_parse_errors(pattern, message):
    with pytest.raises(MessageFormatError) as caught:
        parse_message(pattern)
    assert str(caught.value) == message
    assert isinstance(caught.value, ValueError)


@pytest.mark.parametrize(
    ("token", "offset"),
    [
        ("-1", Decimal(-1)),
        ("1_0", Decimal(10)),
        ("1e2", Decimal("1E+2")),
        ("٣", Decimal(3)),
        ("Infinity", Decimal("Infinity")),
        (".5", Decimal("0.5")),
    ],
)
def test_plural_offset_accepts_any_decimal(token, offset):
    (node,) = parse_message("{n, plural, offset:" + token + " other {x}}")
    assert node.offset == offset and str(node.offset) == str(offset)


def test_length_limit_counts_code_points():
    assert parse_message("é" * 1000000) == (T("é" * 1000000),)
    with pytest.raises(MessageFormatError, match="^Message pattern exceeds 1000000 characters$"):
        parse_message("x" * 1000001)
    with pytest.raises(MessageFormatError, match="^Message pattern exceeds 3 characters$"):
        parse_message("abcd", maximum_length=3, maximum_nesting=0)
    with pytest.raises(MessageFormatError, match="exceeds -1 characters"):
        parse_message("", maximum_length=-1)


def nested(depth):
    return "{n, select, other {" * depth + "x" + "}}" * depth


def test_nesting_limit():
    assert parse_message(nested(64))
    with pytest.raises(MessageFormatError, match="^Message nesting exceeds 64$"):
        parse_message(nested(65))
    assert parse_message(nested(1), maximum_nesting=1)
    with pytest.raises(MessageFormatError, match="^Message nesting exceeds 1$"):
        parse_message(nested(2), maximum_nesting=1)
    with pytest.raises(ValueError, match="^maximum_nesting must be at least 1$") as caught:
        parse_message("", maximum_nesting=0)
    assert type(caught.value) is ValueError


def test_generous_nesting_limit_cannot_exhaust_the_stack():
    assert parse_message(nested(500), maximum_nesting=10**30)
    with pytest.raises(RecursionError):
        parse_message(nested(5000), maximum_nesting=10**6)


@pytest.mark.parametrize(
    ("call", "expected"),
    [
        (lambda: parse_message(b"x"), "str object expected; got bytes"),
        (lambda: parse_message("x", maximum_nesting="1"), "int object expected; got str"),
        (lambda: parse_message("x", maximum_length=1.5), "int object expected; got float"),
        (lambda: MessageParser(None), "str object expected; got None"),
    ],
)
def test_argument_types(call, expected):
    with pytest.raises(TypeError, match=f"^{expected}$"):
        call()


def test_parser_primitives():
    parser = MessageParser("twelve chars")
    assert (parser._pattern, parser._position, parser._maximum_nesting) == ("twelve chars", 0, 64)
    assert parser._read_until_space_or("{") == "twelve"
    parser._skip_space()
    assert parser._read_until({"r"}) == "cha" and parser._peek() == "r"
    assert parser._read_until_space_or("{") == "rs"
    with pytest.raises(MessageFormatError, match="^Expected '{' at character 12$"):
        parser._expect("{")
    assert parser._peek() is None

    style = MessageParser("a {b} c}rest")
    assert style._read_balanced_style() == "a {b} c" and style._position == 8
    quoted = MessageParser("'{a''b}' tail")
    assert quoted._parse_apostrophe(False) == "{a'b}" and quoted._position == 8


def test_nodes_are_immutable_hashable_values():
    first, second = (
        parse_message("{n, plural, one {#} other {x}}"),
        parse_message("{n, plural, one {#} other {x}}"),
    )
    assert first == second and hash(first) == hash(second) and first is not second
    with pytest.raises(dataclasses.FrozenInstanceError):
        first[0].name = "m"
    assert message_format._parse_default_message("a{b}") is message_format._parse_default_message(
        "a{b}"
    )


# ---- formatting --------------------------------------------------------------------------


ITEMS = "{n, plural, one {# item} other {# items}}"
EXACT = "{n, plural, =0 {none} one {one} other {#}}"
OFFSET = "{n, plural, offset:1 =1 {just you} one {you and # other} other {you and # others}}"
ORDINAL = "{n, selectordinal, one {#st} two {#nd} few {#rd} other {#th}}"
GENDER = "{g, select, female {she} male {he} True {yes} other {they}}"


@pytest.mark.parametrize(
    ("pattern", "arguments", "expected"),
    [
        ("Hello {name}!", {"name": "Ada"}, "Hello Ada!"),
        ("{flag}", {"flag": True}, "true"),
        ("{flag}", {"flag": False}, "false"),
        ("{n}", {"n": 2.0}, "2.0"),
        ("{n}", {"n": 1e16}, "1e+16"),
        ("{n}", {"n": float("nan")}, "nan"),
        ("{n}", {"n": float("-inf")}, "-inf"),
        ("{n}", {"n": -12}, "-12"),
        ("{n}", {"n": Decimal("2.0")}, "2"),
        ("{n}", {"n": Decimal("2E+0")}, "2"),
        ("{n}", {"n": Decimal("1E+3")}, "1000"),
        ("{n}", {"n": Decimal("-0")}, "0"),
        ("{n}", {"n": Decimal("1.50")}, "1.50"),
        ("{n}", {"n": Decimal("1.2E-3")}, "0.0012"),
        ("{n}", {"n": Decimal("-0.050")}, "-0.050"),
        ("{n}", {"n": Decimal("NaN")}, "NaN"),
        ("{n, number, integer}", {"n": 3.5}, "3.5"),
        ("{n, plural, one {{x}} other {y}}", {"n": 5}, "y"),
        ("a '{literal}' {n, select, other {'#' x}}", {"n": 1}, "a {literal} '#' x"),
        (ITEMS, {"n": 1}, "1 item"),
        (ITEMS, {"n": 2}, "2 items"),
        (ITEMS, {"n": 1.0}, "1 items"),
        (ITEMS, {"n": "3"}, "3 items"),
        (ITEMS, {"n": " 1_0 "}, "10 items"),
        (ITEMS, {"n": Decimal("1.50")}, "1.50 items"),
        (EXACT, {"n": 0}, "none"),
        (EXACT, {"n": "0.0"}, "none"),
        (EXACT, {"n": 7}, "7"),
        ("{n, plural, =1.0 {a} =01 {b} other {c}}", {"n": 1}, "c"),
        ("{n, plural, =1.50 {a} other {b}}", {"n": Decimal("1.50")}, "a"),
        ("{n, plural, =1.50 {a} other {b}}", {"n": 1.5}, "b"),
        (OFFSET, {"n": 1}, "just you"),
        (OFFSET, {"n": 2}, "you and 1 other"),
        (OFFSET, {"n": 3}, "you and 2 others"),
        ("{n, plural, offset:1 =1 {#} other {#}}", {"n": 1}, "0"),
        ("{n, plural, offset:0.5 other {#}}", {"n": 2}, "1.5"),
        (GENDER, {"g": "female"}, "she"),
        (GENDER, {"g": "unlisted"}, "they"),
        (GENDER, {"g": True}, "yes"),
        ("{g, select, None {none} other {x}}", {"g": None}, "none"),
        ("{g, select, 1E+2 {d} other {x}}", {"g": Decimal("1E+2")}, "d"),
        ("{g, select, a {1} a {2} other {3}}", {"g": "a"}, "2"),
        ("{n, plural, other {{g, select, other {#}}}}", {"n": 4, "g": "x"}, "#"),
    ],
)
def test_format_message(pattern, arguments, expected):
    assert format_message(pattern, arguments, locale="en") == expected
    assert format_message(parse_message(pattern), arguments, locale="en") == expected


@pytest.mark.parametrize(
    ("number", "expected"),
    [(1, "1st"), (2, "2nd"), (3, "3rd"), (4, "4th"), (11, "11th"), (21, "21st")],
)
def test_selectordinal(number, expected):
    assert format_message(ORDINAL, {"n": number}, locale="en") == expected


@pytest.mark.parametrize(
    ("pattern", "number", "locale", "expected"),
    [
        # The category is that of the number after the offset: 2 - 1 is one in Portuguese.
        (OFFSET, 2, "pt_BR", "you and 1 other"),
        (OFFSET, 3, "pt_BR", "you and 2 others"),
        # An exact match wins over the category (0 is one in French).
        ("{n, plural, =0 {none} one {one} other {#}}", 0, "fr", "none"),
        ("{n, plural, one {one} other {#}}", 0, "fr", "one"),
        # The locale's own rules, with fallback to shorter codes and other for unknown ones.
        ("{n, plural, one {one} few {few} many {many} other {#}}", 5, "ru_RU", "many"),
        ("{n, plural, one {one} few {few} many {many} other {#}}", 22, "ru", "few"),
        # Counts at the edge of 64-bit arithmetic keep their last digits.
        ("{n, plural, one {one} few {few} many {many} other {#}}", 2 * 10**19 + 1, "ru", "one"),
        ("{n, plural, one {one} few {few} many {many} other {#}}", 2**64 + 2, "ru", "many"),
        ("{n, plural, one {one} few {few} many {many} other {#}}", 2**64 + 6, "ru", "few"),
        ("{n, plural, one {one} other {#}}", 1, "xx", "1"),
        ("{n, selectordinal, one {#st} two {#nd} few {#rd} other {#th}}", 3, "en_GB", "3rd"),
    ],
)
def test_plural_categories_of_the_locale_after_the_offset(pattern, number, locale, expected):
    assert format_message(pattern, {"n": number}, locale=locale) == expected


PLAIN_KINDS = "str, int, float, Decimal or bool"


@pytest.mark.parametrize(
    ("pattern", "arguments", "error", "message"),
    [
        ("Hello {name}!", {}, MessageFormatError, "Missing message argument 'name'"),
        ("{n, plural, other {x}}", {}, MessageFormatError, "Missing message argument 'n'"),
        (
            "{x}",
            {"x": None},
            TypeError,
            PLAIN_KINDS + " object expected; got None",
        ),
        (
            "{x}",
            {"x": [1]},
            TypeError,
            PLAIN_KINDS + " object expected; got list",
        ),
        (ITEMS, {"n": True}, MessageFormatError, "Plural argument 'n' must be numeric"),
        (ITEMS, {"n": "abc"}, MessageFormatError, "Plural argument 'n' must be numeric"),
        (ITEMS, {"n": None}, MessageFormatError, "Plural argument 'n' must be numeric"),
        ("{n}", {"n": Decimal("Infinity")}, OverflowError, "cannot convert Infinity to integer"),
        (ITEMS, {"n": float("inf")}, OverflowError, "cannot convert Infinity to integer"),
        ("{n}", {"n": Decimal("sNaN")}, decimal.InvalidOperation, None),
        ("{n}", {"n": Decimal("1E+5000")}, ValueError, "4300-digit limit"),
        ("{n", {}, MessageFormatError, "Unterminated argument"),
    ],
)
def test_format_errors(pattern, arguments, error, message):
    with pytest.raises(error) as caught:
        format_message(pattern, arguments, locale="en")
    if message:
        assert message in str(caught.value)


class Lookup:
    """A mapping that is no dict: only item access."""

    def __init__(self, error=None):
        self.error = error

    def __getitem__(self, name):
        if self.error:
            raise self.error
        return name.upper()


def test_text_is_kept_code_point_for_code_point():
    pattern = "\ud800 \U0001f600{x}\u0301"
    assert format_message(pattern, {"x": "\udfff"}, locale="en") == "\ud800 \U0001f600\udfff\u0301"


def test_arguments_are_any_mapping_looked_up_on_use():
    assert format_message("{a} {b}", Lookup(), locale="en") == "A B"
    with pytest.raises(MessageFormatError, match="^Missing message argument 'a'$"):
        format_message("{a}", Lookup(KeyError("a")), locale="en")
    with pytest.raises(ZeroDivisionError):
        format_message("{a}", Lookup(ZeroDivisionError()), locale="en")


def test_message_and_locale_types():
    with pytest.raises(TypeError, match="^str or tuple object expected; got list$"):
        format_message([T("x")], {}, locale="en")
    with pytest.raises(TypeError, match="^str object expected; got None$"):
        format_message("x", {}, locale=None)
    assert format_message((PoundNode(), T("x")), {}, locale="en") == "#x"
    odd = (T("a"), choice("g", "select", ("b", ("junk",)), ("other", (T("c"),))))
    assert format_message(odd, {"g": "z"}, locale="en") == "ac"
    with pytest.raises(TypeError, match="got str$"):
        format_message(odd, {"g": "b"}, locale="en")


def test_choice_without_other_fails_with_key_error():
    node = choice("g", "select", ("a", (T("x"),)))
    with pytest.raises(KeyError):
        format_message((node,), {"g": "a"}, locale="en")


def expected_pound(value):
    return str(int(value)) if value == value.to_integral_value() else format(value, "f")


@pytest.mark.parametrize(
    ("number", "offset", "context"),
    [
        ("12345", "0", {"prec": 3}),
        ("12345", "0", {"prec": 3, "rounding": decimal.ROUND_UP}),
        ("1", "1E-900000000", {}),
        ("1E+60", "1E-60", {}),
        ("-1E+60", "-7E-60", {"rounding": decimal.ROUND_CEILING}),
        ("0E-50", "0E+50", {}),
        ("-0", "0", {}),
        ("0", "0", {"rounding": decimal.ROUND_FLOOR}),
        ("2.5", "3.5", {"prec": 1, "rounding": decimal.ROUND_05UP}),
    ],
)
def test_offset_subtraction_follows_the_thread_context(number, offset, context):
    pattern = "{n, plural, offset:" + offset + " other {#}}"
    with decimal.localcontext(**context):
        expected = expected_pound(Decimal(number) - Decimal(offset))
        assert format_message(pattern, {"n": Decimal(number)}, locale="xx") == expected


def test_trapped_signals_and_special_offsets_reach_the_interpreter():
    with decimal.localcontext(prec=2, traps=[decimal.Inexact]):
        with pytest.raises(decimal.Inexact):
            format_message("{n, plural, other {#}}", {"n": 123}, locale="en")
    with decimal.localcontext(Emax=5):
        with pytest.raises(decimal.Overflow):
            format_message("{n, plural, offset:-1 other {x}}", {"n": 999999}, locale="en")
    pattern = "{n, plural, offset:Infinity =5 {five} other {x}}"
    assert format_message(pattern, {"n": 5}, locale="en") == "five"


roundings = st.sampled_from(
    [
        decimal.ROUND_DOWN,
        decimal.ROUND_HALF_UP,
        decimal.ROUND_HALF_EVEN,
        decimal.ROUND_CEILING,
        decimal.ROUND_FLOOR,
        decimal.ROUND_UP,
        decimal.ROUND_HALF_DOWN,
        decimal.ROUND_05UP,
    ]
)
finite = st.decimals(allow_nan=False, allow_infinity=False, places=None).filter(
    lambda d: abs(d.adjusted()) < 60
)


@settings(max_examples=300, deadline=None)
@given(number=finite, offset=finite, precision=st.integers(1, 30), rounding=roundings)
def test_offset_subtraction_matches_decimal_arithmetic(number, offset, precision, rounding):
    with decimal.localcontext(prec=precision, rounding=rounding):
        expected = expected_pound(number - offset)
        pattern = "{n, plural, offset:" + str(offset) + " other {#}}"
        assert format_message(pattern, {"n": number}, locale="xx") == expected


def test_real_plural_rules_choose_english_categories():
    pytest.importorskip("pavix.messages.plural_rules")
    assert [format_message(ORDINAL, {"n": n}, locale="en") for n in (1, 2, 3, 4, 11, 21)] == [
        "1st",
        "2nd",
        "3rd",
        "4th",
        "11th",
        "21st",
    ]
    assert format_message(ITEMS, {"n": 1.0}, locale="en") == "1 items"
    assert format_message(ITEMS, {"n": 1}, locale="tlh") == "1 items"


# ---- hostile callers ---------------------------------------------------------------------

BLANK_ARGUMENT_PICKLE = (
    b"\x80\x02cpavix.messages.message_format\nArgumentNode\n)\x81}X\x04\x00\x00\x00nameX"
    b"\x01\x00\x00\x00xsb."
)


def half_made(cls, state):
    node = cls.__new__(cls)
    node.__setstate__(state)
    return node


@pytest.mark.parametrize(
    "message",
    [
        (pickle.loads(BLANK_ARGUMENT_PICKLE),),
        (half_made(TextNode, {}),),
        (half_made(SelectNode, {"name": "n"}),),
        (choice("n", "plural", ("other", (half_made(PoundNode, {}), half_made(TextNode, {})))),),
        (SelectNode("n", SelectorKind.PLURAL, Decimal(0), (half_made(MessageOption, {}),)),),
    ],
    ids=["pickled argument", "text", "select", "nested text", "option"],
)
def test_nodes_with_unset_fields_are_refused(message):
    with pytest.raises(TypeError, match="record has no value for field"):
        format_message(message, {"n": 1, "x": 1}, locale="en")


class FreeingDecimal(Decimal):
    """An offset whose str() empties the node being read."""

    def __str__(self):
        try:
            self.node.__setstate__({"options": ()})
        except Exception:
            pass
        return Decimal.__str__(self)


def test_a_hook_emptying_the_node_being_read_does_not_pull_it_away():
    offset = FreeingDecimal(0)
    options = tuple(MessageOption(str(k), (T("x" * 100),)) for k in range(50))
    node = SelectNode(
        "n", SelectorKind.PLURAL, offset, (*options, MessageOption("other", (T("y"),)))
    )
    offset.node = node
    assert format_message((node,), {"n": 7}, locale="en") == "y"


class AbsurdContext(decimal.Context):
    """A context reporting bounds no real context can hold; the arithmetic uses its own."""

    @property
    def prec(self):
        return 10**30

    @property
    def Emax(self):  # noqa: N802
        return 10**30

    @property
    def Emin(self):  # noqa: N802
        return -(10**30)


@pytest.mark.parametrize(
    ("number", "offset"), [(5, "1"), (10**40, "1E-99"), (Decimal("1E+999"), "-1")]
)
def test_offset_subtraction_in_a_context_reporting_absurd_bounds(number, offset):
    pattern = "{n, plural, offset:" + offset + " other {#}}"
    previous = decimal.getcontext()
    decimal.setcontext(AbsurdContext())
    try:
        expected = expected_pound(Decimal(number) - Decimal(offset))
        assert format_message(pattern, {"n": number}, locale="en") == expected
    finally:
        decimal.setcontext(previous)
