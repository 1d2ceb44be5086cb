import pickle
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
    canonicalize,
    detect,
    literalize_data,
    project,
    project_data,
    resolve_data,
)


@pytest.fixture
def engine_calls(monkeypatch):
    """Replaces the native detection and records the arguments it receives."""
    calls = []

    def fake(*args):
        calls.append(args)
        return []

    monkeypatch.setattr(native, "detect_placeholders", fake)
    return calls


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


def test_offsets_count_utf8_bytes():
    (occurrence,) = detect("Grüße %s")
    assert (occurrence.start_byte, occurrence.end_byte) == (8, 10)


def test_arguments_reach_the_engine_in_order(engine_calls):
    detect("t", [PlaceholderSyntax.PYTHON_BRACE, "c-printf"], ["c-format"], max_nesting=3)
    assert engine_calls == [
        ("t", ("python-brace", "c-printf"), ["c-format"], True, None, None, None, 3)
    ]


def test_member_names_are_matched_by_the_engine():
    assert [o.syntax for o in detect("{a} %s", ["PYTHON_BRACE"])] == [
        PlaceholderSyntax.PYTHON_BRACE
    ]


@pytest.mark.parametrize(
    ("call", "error"),
    [
        (lambda: detect("t", [PlaceholderSyntax.C_PRINTF, 3]), TypeError),
        (lambda: detect("t", "c-printf"), TypeError),
        (lambda: detect("t", auto_detect=1), TypeError),
        (lambda: detect("t", max_occurrences="5"), TypeError),
        (lambda: detect("t", max_occurrences=True), TypeError),
        (lambda: detect(None), TypeError),
        (lambda: resolve_data("Hello"), TypeError),
    ],
)
def test_wrong_argument_types_fail_before_the_engine(engine_calls, call, error):
    with pytest.raises(error):
        call()
    assert engine_calls == []


@pytest.mark.parametrize(
    "limit", ["max_input_bytes", "max_occurrences", "max_placeholder_bytes", "max_nesting"]
)
def test_zero_limits_are_refused(limit):
    with pytest.raises(ValueError, match=f"^{limit} must be greater than zero$"):
        detect("%s", **{limit: 0})


@pytest.mark.parametrize(
    "limit", ["max_input_bytes", "max_occurrences", "max_placeholder_bytes", "max_nesting"]
)
@pytest.mark.parametrize("value", [2**64 - 1, 2**64, 10**30])
def test_limits_have_no_upper_bound(limit, value):
    assert [o.original_text for o in detect("%s {{a}}", **{limit: value})] == ["%s", "{{a}}"]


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


def test_native_functions_check_their_arguments():
    with pytest.raises(TypeError):
        native.detect_placeholders("t", "c-printf")
    for bad in (0, -1, -(2**70)):
        with pytest.raises(ValueError, match="^max_nesting must be greater than zero$"):
            native.detect_placeholders("t", max_nesting=bad)


@pytest.mark.parametrize(
    ("native_name", "call", "shape"),
    [
        ("canonicalize_placeholders", lambda: canonicalize("x"), "2-tuple"),
        ("resolve_data_placeholders", lambda: resolve_data(Data("x")), "Data"),
        ("literalize_data_placeholders", lambda: literalize_data(Data("x")), "Data"),
        ("project_data_placeholders", lambda: project_data(Data("x")), "Data"),
    ],
)
def test_unexpected_engine_results_are_type_errors(monkeypatch, native_name, call, shape):
    monkeypatch.setattr(native, native_name, lambda *args: ("only text",))
    with pytest.raises(TypeError, match=shape):
        call()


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
