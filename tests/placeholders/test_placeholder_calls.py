import dataclasses
import gc
import pickle
import re
import subprocess
import sys

import pytest

from pavix import _nativeformat as native
from pavix.data.structure import Data
from pavix.placeholders import (
    CanonicalPlaceholderText,
    PlaceholderOccurrence,
    PlaceholderProjection,
    PlaceholderRole,
    PlaceholderSyntax,
    PlaceholderValueType,
    ReformedTarget,
    _syntax_values,
    canonicalize,
    detect,
    literalize_data,
    project,
    project_data,
    reform,
    resolve_data,
)


def test_detect_reports_occurrences_as_records():
    (first, second) = detect("Hi %s, {name}")
    assert first == PlaceholderOccurrence(
        PlaceholderSyntax.C_PRINTF,
        PlaceholderRole.VALUE,
        PlaceholderValueType.STRING,
        "@0",
        3,
        5,
        None,
        None,
        "%s",
    )
    assert (second.key, second.key_start_byte, second.key_end_byte) == ("name", 8, 12)
    assert detect("no placeholders") == ()


def test_a_replaced_occurrence_class_is_called_with_the_fields_in_order(monkeypatch):
    import pavix.placeholders

    records = detect("Hi %s, {name}")
    monkeypatch.setattr(pavix.placeholders, "PlaceholderOccurrence", lambda *fields: fields)
    assert detect("Hi %s, {name}") == tuple(dataclasses.astuple(record) for record in records)


def test_occurrences_hash_and_pickle_as_records_a_user_builds():
    for occurrence in detect("Hi %s, {name} %(count)d"):
        built = PlaceholderOccurrence(*dataclasses.astuple(occurrence))
        assert hash(occurrence) == hash(built)
        assert pickle.loads(pickle.dumps(occurrence)) == built
        with pytest.raises(dataclasses.FrozenInstanceError):
            occurrence.key = "x"


def test_offsets_count_utf8_bytes():
    (occurrence,) = detect("Grüße %s")
    assert (occurrence.start_byte, occurrence.end_byte) == (8, 10)


def test_syntaxes_reach_the_engine_in_the_given_order():
    # Enabled syntaxes of one family are tried in the caller's order; members and strings mix.
    first = [o.syntax for o in detect("%1", [PlaceholderSyntax.QT_PLURAL, "qt-arg"])]
    second = [o.syntax for o in detect("%1", ("qt-arg", PlaceholderSyntax.QT_PLURAL))]
    assert (first, second) == ([PlaceholderSyntax.QT_PLURAL], [PlaceholderSyntax.QT_ARG])
    # Any iterable serves, a generator included.
    assert len(detect("{a} %s", (name for name in ["c-printf"]))) == 1


def test_member_names_are_matched_by_the_engine():
    assert [o.syntax for o in detect("{a} %s", ["PYTHON_BRACE"])] == [
        PlaceholderSyntax.PYTHON_BRACE
    ]


class _NotIterable:
    """A sequence by its item access that refuses iteration: the interpreter's own
    fast-sequence call would answer it with a bare text of the caller's."""

    __iter__ = None

    def __len__(self):
        return 1

    def __getitem__(self, index):
        return "c-format"


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (
            lambda: detect("t", [PlaceholderSyntax.C_PRINTF, 3]),
            "syntaxes: union[pavix.placeholders.PlaceholderSyntax, str] object expected; got int",
        ),
        (
            lambda: detect("t", "c-printf"),
            "syntaxes: iterable of syntax names object expected; got str",
        ),
        (lambda: detect("t", 5), "syntaxes: iterable of syntax names object expected; got int"),
        (
            lambda: detect("t", gettext_flags="c-format"),
            "gettext_flags: sequence of str object expected; got str",
        ),
        (
            lambda: detect("t", gettext_flags=[b"c-format"]),
            "gettext_flags: str object expected; got bytes",
        ),
        (
            lambda: detect("t", gettext_flags=_NotIterable()),
            f"gettext_flags: sequence of str object expected; got {__name__}._NotIterable",
        ),
        (lambda: detect("t", auto_detect=1), "auto_detect: bool object expected; got int"),
        (lambda: detect("t", auto_detect=None), "auto_detect: bool object expected; got None"),
        (
            lambda: detect("t", max_occurrences="5"),
            "max_occurrences: optional[int] object expected; got str",
        ),
        (
            lambda: detect("t", max_occurrences=True),
            "max_occurrences: optional[int] object expected; got bool",
        ),
        (lambda: detect(None), "text: str object expected; got None"),
        (lambda: reform("a", "b", 3), "query_source: str object expected; got int"),
        (
            lambda: project_data(Data("x"), project_targets=1),
            "project_targets: bool object expected; got int",
        ),
        (lambda: resolve_data("Hello"), "data: pavix.data.structure.Data object expected; got str"),
        (
            lambda: literalize_data(None),
            "data: pavix.data.structure.Data object expected; got None",
        ),
        # Type errors come before any option value is judged or any text is scanned.
        (lambda: detect("x" * 10, ["nope", 3], max_input_bytes=1), "syntaxes: union"),
        (lambda: detect("t", max_nesting=0, auto_detect=0), "auto_detect: bool"),
    ],
)
def test_wrong_argument_types_fail_before_the_engine(call, message):
    with pytest.raises(TypeError, match="^" + re.escape(message)):
        call()


@pytest.mark.parametrize(
    "limit", ["max_input_bytes", "max_occurrences", "max_placeholder_bytes", "max_nesting"]
)
def test_zero_limits_are_refused(limit):
    with pytest.raises(ValueError, match=f"^{limit} must be greater than zero$"):
        detect("%s", **{limit: 0})


@pytest.mark.parametrize(
    "limit", ["max_input_bytes", "max_occurrences", "max_placeholder_bytes", "max_nesting"]
)
@pytest.mark.parametrize("value", [1 << 63, 2**64 - 1])
def test_limits_take_the_whole_unsigned_range(limit, value):
    assert [o.original_text for o in detect("%s {{a}}", **{limit: value})] == ["%s", "{{a}}"]


@pytest.mark.parametrize(
    "limit", ["max_input_bytes", "max_occurrences", "max_placeholder_bytes", "max_nesting"]
)
@pytest.mark.parametrize(
    "call",
    [
        lambda **limits: detect("%s", **limits),
        lambda **limits: project_data(Data("%s"), **limits),
        lambda **limits: native.detect_placeholders("%s", **limits),
    ],
)
@pytest.mark.parametrize("value", [2**64, 10**30])
def test_limits_past_the_unsigned_range_overflow(call, limit, value):
    with pytest.raises(OverflowError, match=f"^{limit} is too large$"):
        call(**{limit: value})


def test_unknown_syntax_name_is_refused():
    with pytest.raises(ValueError, match='^unknown placeholder syntax "python"$'):
        canonicalize("%s", ["c-printf", "python"])


@pytest.mark.parametrize(
    ("flags", "found"),
    [
        (["c-format, no-java-format"], ["%s"]),  # enables c, and switches automatic off
        (["no-c-format", "c-format"], []),  # enabled and disabled: disabled wins
        (["fuzzy"], ["{0}", "%s"]),  # no format flag: automatic detection stays on
        (["no-c-format"], ["{0}"]),
        # Pieces are trimmed of any Unicode white space, not only the separators.
        (["c-format\u00a0", "\u3000no-python-brace-format"], ["%s"]),
        (["\u00a0"], ["{0}", "%s"]),
    ],
)
def test_gettext_flags_select_syntaxes(flags, found):
    assert [o.original_text for o in detect("{0} %s", gettext_flags=flags)] == found


@pytest.mark.parametrize(
    "limit", ["max_input_bytes", "max_occurrences", "max_placeholder_bytes", "max_nesting"]
)
@pytest.mark.parametrize(
    "call",
    [
        lambda **limits: detect("%s", **limits),
        lambda **limits: project("%s", **limits),
        lambda **limits: canonicalize("%s", **limits),
        lambda **limits: reform("%s", "%s", "%s", **limits),
        lambda **limits: project_data(Data("%s"), **limits),
        lambda **limits: native.detect_placeholders("%s", **limits),
    ],
)
@pytest.mark.parametrize("value", [-1, -(2**70)])
def test_negative_limits_overflow(call, limit, value):
    with pytest.raises(OverflowError, match=f"^{limit} must not be negative$"):
        call(**{limit: value})


def test_native_functions_keep_their_tuple_results():
    assert native.detect_placeholders("Hi %s") == [
        ("c-printf", "value", "string", "@0", 3, 5, None, None, "%s")
    ]
    assert native.canonicalize_placeholders("x") == ("x", "v1|")
    assert native.reform_placeholders("{a}", "<{a}>", "{b}") == (
        "<{b}>",
        True,
        "v1|brace:0:value:any",
    )
    text, tag_map, parts, prefix = native.project_placeholders("Hi %s", auto_detect=True)
    assert (text, list(tag_map), prefix) == ("Hi {PAVIX_P1}", ["pavix-ph-1"], "PAVIX")
    with pytest.raises(TypeError):
        native.detect_placeholders("t", "c-printf")


def test_public_functions_take_options_by_keyword():
    with pytest.raises(TypeError):
        detect("%s", None, None, False)
    with pytest.raises(TypeError):
        project_data(Data("%s"), False)
    assert detect.__module__ == "pavix.placeholders" and detect.__name__ == "detect"


def test_result_records_are_immutable_values():
    canonical = canonicalize("Hi {name}")
    assert canonical == CanonicalPlaceholderText(canonical.text, canonical.signature)
    assert hash(canonical) == hash(CanonicalPlaceholderText(canonical.text, canonical.signature))
    with pytest.raises(AttributeError):
        canonical.text = "other"
    assert pickle.loads(pickle.dumps(canonical)) == canonical
    with pytest.raises(TypeError):
        hash(project("Hi {name}"))
    with pytest.raises(TypeError):
        ReformedTarget("text", 1, "v1|")
    with pytest.raises(TypeError):
        PlaceholderProjection("text", [], [], "PAVIX")


def test_resolution_returns_a_new_unit_even_when_nothing_changes():
    unit = Data("nothing projected")
    resolved = resolve_data(unit)
    assert resolved == unit and resolved is not unit


def test_loading_the_module_does_not_load_the_native_module():
    code = "import sys, pavix.placeholders; print('pavix._nativeformat' in sys.modules)"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "False"


@pytest.mark.parametrize("enabled", [True, False])
@pytest.mark.parametrize(
    "call",
    [
        lambda: detect("%s " * 300),
        lambda: project("%s " * 300),
        lambda: project_data(Data("%s " * 300)),
        lambda: resolve_data(project_data(Data("%s"))),
        lambda: detect("x", max_occurrences=-1),
    ],
)
def test_the_cycle_collector_is_left_as_the_caller_set_it(call, enabled):
    # The collector is the caller's: as it was after every call, errors included.
    was = gc.isenabled()
    try:
        gc.enable() if enabled else gc.disable()
        try:
            call()
        except OverflowError:
            pass
        assert gc.isenabled() is enabled
    finally:
        gc.enable() if was else gc.disable()


@pytest.mark.parametrize(
    ("syntaxes", "values"),
    [
        (None, None),
        ([], ()),
        ([PlaceholderSyntax.PYTHON_BRACE, "c-printf"], ("python-brace", "c-printf")),
        (("PYTHON_BRACE",), ("PYTHON_BRACE",)),
    ],
)
def test_syntax_values_for_callers_of_the_native_functions(syntaxes, values):
    assert _syntax_values(syntaxes) == values


@pytest.mark.parametrize("syntaxes", ["c-printf", [3], [None]])
def test_syntax_values_refuse_other_items(syntaxes):
    with pytest.raises(TypeError):
        _syntax_values(syntaxes)
