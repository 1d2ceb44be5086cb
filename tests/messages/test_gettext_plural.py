import copy
import gettext
import pickle
import re
import subprocess
import sys

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from pavix.messages import gettext_plural
from pavix.messages.gettext_plural import (
    GettextPluralError,
    GettextPluralRule,
    _Parser,
    parse_gettext_plural_forms,
)

MISSING = "Plural-Forms must contain nplurals and a terminated plural expression"
THREE_FORMS = (
    "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : "
    "n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;"
)


def indexes(header, values):
    rule = parse_gettext_plural_forms(header)
    return [rule.index(value) for value in values]


def fails(header, message, **options):
    with pytest.raises(GettextPluralError) as caught:
        parse_gettext_plural_forms(header, **options)
    assert str(caught.value) == message


def test_reads_a_header():
    rule = parse_gettext_plural_forms("nplurals=2; plural=(n != 1);")
    assert (rule.nplurals, rule.expression) == (2, "(n != 1)")
    assert [rule.index(n) for n in (0, 1, 2, -1)] == [1, 0, 1, 0]
    assert isinstance(rule, GettextPluralRule)


@pytest.mark.parametrize(
    "header, expression",
    [
        ("nplurals = 2 ; plural = ( n != 1 ) ;", "( n != 1 )"),
        ("nplurals=2; plural=(n != 1);\n", "(n != 1)"),
        ("plural=n != 1;\nnplurals=2;", "n != 1"),
        ("nplurals=2;\nplural=n != 1;", "n != 1"),
        ("charset=x; nplurals=2; plural=n>1;  \nmore", "n>1"),
        ("nplurals=2; plural=\nn != 1;", "n != 1"),
        ("nplurals=002; plural=n != 1;", "n != 1"),
        # Catalogues often end the plural expression without its semicolon.
        ("nplurals=2; plural=(n > 1)", "(n > 1)"),
        ("nplurals=1; plural=0", "0"),
        ("nplurals=2; plural=(n > 1)\n", "(n > 1)"),
        ("nplurals=2; plural = n != 1 \u3000", "n != 1"),
        ("nplurals=2;\nplural=n != 1", "n != 1"),
        # A terminated expression anywhere wins over an unterminated last one.
        ("nplurals=2; plural=n > 1;\nplural=n", "n > 1"),
    ],
)
def test_header_forms(header, expression):
    assert parse_gettext_plural_forms(header).expression == expression


@pytest.mark.parametrize(
    "header, message",
    [
        ("nplurals=2; plural=(n != 1); more", MISSING),
        ("nplurals=2; plural=(n != 1); more\n", MISSING),
        ("nplurals=2; plural=(n != 1)\nmore", MISSING),
        ("nplurals=2; plural=", MISSING),
        ("nplurals=2; plural= \n ", MISSING),
        ("nplurals=2; plural=n != 1; nplurals=3", MISSING),
        ("plural=n != 1", MISSING),
        ("Nplurals=2; plural=n;", MISSING),
        ("plural=n;", MISSING),
        ("nplurals=2; plural=;", MISSING),
        ("nplurals=2", MISSING),
        ("nplurals=0; plural=0;", "nplurals must be between 1 and 32"),
        ("nplurals=33; plural=0;", "nplurals must be between 1 and 32"),
        ("nplurals=100000000000000000000002; plural=0;", "nplurals must be between 1 and 32"),
        ("nplurals=0; plural=n n n;", "nplurals must be between 1 and 32"),
        ("plural=n != 1; nplurals=2;", "Unsupported token at character 6"),
        ("nplurals=2; plural= ;", "Unexpected end of plural expression"),
        ("nplurals=2; plural=n = 1;", "Unsupported token at character 1"),
        ("nplurals=2; plural=n ? 1;", "Expected ':', got None"),
        ("nplurals=2; plural=n ? 1 2;", "Expected ':', got '2'"),
        ("nplurals=2; plural=(n;", "Expected ')', got None"),
        ("nplurals=2; plural=n);", "Unexpected token ')'"),
        ("nplurals=2; plural=*n;", "Expected number, n, or parenthesis; got '*'"),
        ("nplurals=2; plural=nn;", "Unexpected token 'n'"),
        ("nplurals=2; plural=n1;", "Unexpected token '1'"),
        ("nplurals=2; plural=n\u00e9;", "Unsupported token at character 1"),
        ("nplurals=2; plural=\u00e9 n;", "Unsupported token at character 0"),
    ],
)
def test_header_errors(header, message):
    fails(header, message)


def test_unicode_space_separates_tokens():
    assert parse_gettext_plural_forms("nplurals=2; plural=n\u00a0!=\u30001;").index(1) == 0


def test_token_limit():
    expression = "-n" + " + n" * 255  # 512 tokens
    header = f"nplurals=1; plural={expression};"
    assert parse_gettext_plural_forms(header).nplurals == 1
    fails(f"nplurals=1; plural={expression} + 0;", "Plural expression exceeds 512 tokens")
    fails("nplurals=1; plural=0;", "Plural expression exceeds 0 tokens", maximum_tokens=0)


def test_deep_nesting_is_refused_not_crashing():
    deep = "(" * 100000 + "n" + ")" * 100000
    fails(f"nplurals=1; plural={deep};", "Plural expression nests too deeply", maximum_tokens=10**9)
    chain = "n" + " + n" * 5000
    fails(
        f"nplurals=1; plural={chain};", "Plural expression nests too deeply", maximum_tokens=10**9
    )


@pytest.mark.parametrize(
    "expression, values, expected",
    [
        ("(n - 3) % 2", [0, 1, 2], [1, 0, 1]),
        ("2 - -1 - 2", [0], [1]),
        ("!!n", [0, 5], [0, 1]),
        ("007 - n", [7, 6], [0, 1]),
        ("n == 0 ? 0 : 1 / n", [0, 1], [0, 1]),
        ("-7 / 2 + 5", [0], [1]),
        ("7 % -3 + 2", [0], [0]),
        ("-7 % 3 - 1", [0], [1]),
        ("n > 1 ? 1 : 0", [0, 1, 2], [0, 0, 1]),
        ("n < 2 <= 1", [5], [1]),
        ("n >= 2 && n != 3 || n == 0", [0, 2, 3], [1, 1, 0]),
        ("n ? 0 : 1 ? 1 : 0", [0, 5], [1, 0]),
        ("+n - n", [3], [0]),
        ("n * n * n * n * n / (n * n * n * n * n)", [10**6, 10**30], [1, 1]),
        ("n - 100000000000000000000000000000 + 1", [10**29], [1]),
        ("-n % 2", [3], [1]),
    ],
)
def test_evaluation(expression, values, expected):
    assert indexes(f"nplurals=2; plural={expression};", values) == expected


def test_three_forms():
    assert indexes(THREE_FORMS, [1, 2, 5, 11, 21, 22, 25, 101, 111]) == [0, 1, 2, 2, 0, 1, 2, 0, 2]


def test_index_of_the_last_form():
    assert parse_gettext_plural_forms("nplurals=32; plural=n;").index(31) == 31


@pytest.mark.parametrize(
    "nplurals, count, message",
    [
        (32, 32, "Plural expression returned 32, outside 0..31 for n=32"),
        (2, 5, "Plural expression returned 5, outside 0..1 for n=5"),
        # A negative count is read as its absolute value, in the message too.
        (2, -5, "Plural expression returned 5, outside 0..1 for n=5"),
        (2, -(10**30), f"Plural expression returned {10**30}, outside 0..1 for n={10**30}"),
        (2, 2**64, f"Plural expression returned {2**64}, outside 0..1 for n={2**64}"),
    ],
)
def test_index_outside_the_forms(nplurals, count, message):
    rule = parse_gettext_plural_forms(f"nplurals={nplurals}; plural=n;")
    with pytest.raises(GettextPluralError) as caught:
        rule.index(count)
    assert str(caught.value) == message


def test_constant_rule_for_huge_counts():
    assert parse_gettext_plural_forms("nplurals=1; plural=0;").index(10**30) == 0


@pytest.mark.parametrize(
    "expression, message",
    [
        ("n / 0", "Division by zero in plural expression"),
        ("n % (n - n)", "Modulo by zero in plural expression"),
    ],
)
def test_evaluation_errors(expression, message):
    rule = parse_gettext_plural_forms(f"nplurals=2; plural={expression};")
    for value in (0, 7, 10**25):
        with pytest.raises(GettextPluralError) as caught:
            rule.index(value)
        assert str(caught.value) == message


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: parse_gettext_plural_forms(b"nplurals=1; plural=0;"), "str .*got bytes$"),
        (
            lambda: parse_gettext_plural_forms("nplurals=1; plural=0;", maximum_tokens="5"),
            "int .*got str$",
        ),
        (lambda: parse_gettext_plural_forms("nplurals=1; plural=0;").index(1.0), "int .*float$"),
        (lambda: parse_gettext_plural_forms("nplurals=1; plural=0;").index(None), "int .*None$"),
    ],
    ids=["header", "token limit", "count", "no count"],
)
def test_argument_types(call, message):
    with pytest.raises(TypeError, match="^" + message):
        call()


def test_cache_returns_the_same_rule():
    header = "nplurals=2; plural=n != 1;"
    assert parse_gettext_plural_forms(header) is parse_gettext_plural_forms(header)
    assert parse_gettext_plural_forms(header, maximum_tokens=5) is not parse_gettext_plural_forms(
        header
    )
    for _ in range(2):
        fails("nplurals=2; plural=n ? 1;", "Expected ':', got None")


def test_rules_compare_by_value():
    first = parse_gettext_plural_forms("nplurals=2; plural=n != 1;")
    second = parse_gettext_plural_forms("nplurals=2; plural=n != 1;", maximum_tokens=9)
    assert first == second and hash(first) == hash(second)
    assert first != parse_gettext_plural_forms("nplurals=2; plural=n != 2;")
    with pytest.raises(AttributeError):
        first.nplurals = 3


@pytest.mark.parametrize("other", [None, 1, "n != 1"])
def test_parsed_expression_is_unequal_to_other_objects(other):
    root = parse_gettext_plural_forms("nplurals=2; plural=n != 1;")._root
    assert root != other and not root == other
    assert [other, root].index(root) == 1


def test_rules_survive_pickling_and_copying():
    rule = parse_gettext_plural_forms(THREE_FORMS)
    for copied in (pickle.loads(pickle.dumps(rule)), copy.deepcopy(rule)):
        assert copied == rule
        assert [copied.index(n) for n in range(30)] == [rule.index(n) for n in range(30)]


def test_parser_cursor():
    parser = _Parser("(n ? 1 : 2", 512)
    assert parser._tokens == ("(", "n", "?", "1", ":", "2")
    assert parser._position == 0 and parser._peek() == "("
    parser._expect("(")
    assert parser._position == 1
    with pytest.raises(GettextPluralError, match="^Expected '\\)', got 'n'$"):
        parser._expect(")")
    assert parser._position == 1
    parser._position = 6
    assert parser._peek() is None and parser._peek() is None
    with pytest.raises(GettextPluralError, match="^Expected ':', got None$"):
        parser._expect(":")


def test_module_exports():
    assert gettext_plural.__all__ == [
        "GettextPluralError",
        "GettextPluralRule",
        "parse_gettext_plural_forms",
    ]
    assert issubclass(GettextPluralError, ValueError)


# The header rule written as the regular expressions it is defined by: an independent
# reading of the same text to compare the scanner with.
NPLURALS_SETTING = re.compile(r"(?:^|;)\s*nplurals\s*=\s*([0-9]+)\s*;")
TERMINATED_PLURAL = re.compile(r"(?:^|;)\s*plural\s*=\s*(.+?)\s*;\s*(?:$|\n)")
UNTERMINATED_PLURAL = re.compile(r"(?:^|;)\s*plural\s*=\s*([^;\s](?:[^;\n]*[^;\s])?)\s*\Z")
HEADER_PIECES = ["nplurals", "plural", "=", ";", " ", "\n", "\u3000", "n", "2", "1", "!=", "x"]


def expected_reading(header):
    nplurals = NPLURALS_SETTING.search(header)
    plural = TERMINATED_PLURAL.search(header) or UNTERMINATED_PLURAL.search(header)
    if not nplurals or not plural:
        return MISSING
    if not 1 <= int(nplurals.group(1)) <= 32:
        return "nplurals must be between 1 and 32"
    return plural.group(1).strip()


SETTINGS = ["nplurals=2", "nplurals = 3 ", "nplurals=0", "plural=n != 1", " plural = (n > 1) "]
SETTINGS += ["plural=", "plural= ", "plural=\u3000n", "charset=x", "x", ""]
SEPARATORS = [";", "; ", ";\n", "\n", " ", ";\u3000\n", ""]
headers = st.lists(st.sampled_from(HEADER_PIECES), max_size=24).map("".join) | st.lists(
    st.tuples(st.sampled_from(SETTINGS), st.sampled_from(SEPARATORS)).map("".join), max_size=5
).map("".join)


@settings(max_examples=3000, deadline=None)
@given(headers)
def test_header_reading_follows_its_regular_expressions(header):
    expected = expected_reading(header)
    try:
        rule = parse_gettext_plural_forms(header)
    except GettextPluralError as error:
        # A found expression may still fail in the tokenizer or the parser.
        assert str(error) == expected or expected not in (
            MISSING,
            "nplurals must be between 1 and 32",
        )
    else:
        assert rule.expression == expected


HOSTILE_HEADERS = [
    "nplurals=2; plural=n != 1;" + " " * 4_000_000 + "x",
    "nplurals=2" + ";plural=n" * 500_000,
    "nplurals=2; plural=n" + ";" * 2_000_000 + "x",
    "plural=" + "\u3000" * 1_000_000 + ";x",
]


@pytest.mark.parametrize("header", HOSTILE_HEADERS, ids=range(len(HOSTILE_HEADERS)))
def test_hostile_headers_are_read_in_linear_time(header):
    # A guard against hanging, not a timing: these take milliseconds when reading is linear
    # in the header's length and hours when it is quadratic.
    script = (
        "import sys\n"
        "from pavix.messages import parse_gettext_plural_forms as p\n"
        "try:\n"
        "    p(sys.stdin.read())\n"
        "except ValueError:\n"
        "    pass\n"
    )
    subprocess.run([sys.executable, "-c", script], input=header, text=True, timeout=60, check=True)


@pytest.mark.parametrize(
    "expression",
    [
        "!" * 998 + "n",
        "-" * 998 + "n",
        "n ? " * 998 + "1" + " : 0" * 998,
        "(" * 999 + "n" + ")" * 999,
        "n" + " + n" * 998,
        "1" + " ? 1" * 499 + " : 0" * 499,
    ],
    ids=["not", "negate", "conditional branches", "parentheses", "sum", "middle branches"],
)
def test_every_accepted_rule_survives_pickling(expression):
    rule = parse_gettext_plural_forms(f"nplurals=2; plural={expression};", maximum_tokens=10**6)
    copied = pickle.loads(pickle.dumps(rule))
    assert copied == rule
    assert [copied._root.evaluate(n) for n in (0, 1, 2)] == [
        rule._root.evaluate(n) for n in (0, 1, 2)
    ]


def test_a_rule_parsed_from_a_later_token_pickles_as_what_it_parsed():
    parser = _Parser("( n != 1", 10)
    parser._position = 1
    root = parser.parse()
    assert pickle.loads(pickle.dumps(root)) == root
    assert root.evaluate(1) == 0


def conditions(arithmetic):
    comparison = st.tuples(
        arithmetic, st.sampled_from(["==", "!=", "<", "<=", ">", ">="]), arithmetic
    )
    simple = comparison.map(lambda t: f"({t[0]} {t[1]} {t[2]})") | arithmetic.map(
        lambda a: f"(!{a})"
    )
    joined = st.tuples(simple, st.sampled_from(["&&", "||"]), simple)
    return simple | joined.map(lambda t: f"({t[0]} {t[1]} {t[2]})")


def arithmetic_expressions():
    atoms = st.sampled_from(["n", "0", "1", "2", "3", "7", "10", "100"])

    def extend(inner):
        binary = st.tuples(inner, st.sampled_from(["+", "-", "*", "/", "%"]), inner)
        choice = st.tuples(conditions(inner), inner, inner)
        return (
            binary.map(lambda t: f"({t[0]} {t[1]} {t[2]})")
            | choice.map(lambda t: f"({t[0]} ? {t[1]} : {t[2]})")
            | conditions(inner)
        )

    return st.recursive(atoms, extend, max_leaves=8)


@settings(max_examples=400, deadline=None)
@given(arithmetic_expressions(), st.lists(st.integers(0, 10**6), min_size=1, max_size=5))
def test_expressions_evaluate_as_the_interpreter_does(expression, counts):
    # The interpreter's "and" and "or" return an operand, so the generator keeps their
    # operands truth values, as C's are; its parser knows no unary minus or plus.
    try:
        interpreted = gettext.c2py(expression)
    except ValueError:
        return  # beyond what the interpreter's translation of the expression allows
    root = parse_gettext_plural_forms(
        f"nplurals=1; plural={expression};", maximum_tokens=10**4
    )._root
    for n in counts:
        try:
            expected = interpreted(n)
        except ZeroDivisionError:
            with pytest.raises(GettextPluralError, match="by zero in plural expression$"):
                root.evaluate(n)
        else:
            assert root.evaluate(n) == expected, n


class OddInt(int):
    """An int whose printed forms say nothing of its value."""

    def __str__(self):
        return "abc"

    __repr__ = __str__


@pytest.mark.parametrize("count", [OddInt(3), OddInt(10**30 + 1), OddInt(-(2**64) - 1)])
def test_counts_are_read_as_integers_whatever_their_printed_form(count):
    rule = parse_gettext_plural_forms("nplurals=2; plural=n % 2;")
    assert rule.index(count) == 1
    assert rule._root.evaluate(count) == int(count) % 2
